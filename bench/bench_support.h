// Shared set-up for the benchmarks: the software core with a 320x240 back
// buffer behind a window layer that shows nothing, and where the art lives.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/images/surface.h"

namespace plimko::bench {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 240;

// Opens a 320x240 display (once) on the null window layer, which shows
// nothing, and enables the three decoders in the demo's order.
void open_core();

// The character mid-walk where the demo puts him at start, with the mouse on
// his body.
inline constexpr int kHeroX = 147, kHeroY = 144;
inline constexpr int kMouseX = kHeroX + 11, kMouseY = kHeroY + 21;

// Sets the demo up as start_up does, minus the window, with the character
// in walk-right frame `frame` (0..3). False when the art is missing.
bool set_up_demo(int frame);

// assets/<name>, found from this source file's place in the tree, or from
// $PLIMKO_ASSETS when set.
std::string asset_path(const std::string& name);

// A scratch directory for the images the benchmarks write.
const std::string& scratch_dir();

// An SDL surface in the back buffer's own layout (0x00RRGGBB, XRGB8888)
// holding a copy of `image`; nullptr when SDL cannot make one.
SDL_Surface* sdl_copy(const Surface& image);

// A width x height figure on a key-coloured field: an ellipse covering about
// half the rectangle, shaded, with two holes (eyes) so that rows break into
// several runs, like a character sprite.
Surface make_figure(int width, int height, uint32_t key);

}  // namespace plimko::bench
