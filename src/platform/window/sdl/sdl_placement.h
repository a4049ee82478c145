// Putting the finished picture on a window: the largest whole-number scale
// that fits, centred, each picture pixel a square of window pixels. For both
// of the SDL layer's paths (the window's own pixels, a renderer's output);
// no SDL in it, so that tests and benchmarks run it on plain memory.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pixels/surface.h"

namespace plimko::window::sdl {

// Where the picture lands: picture pixel (px, py) covers the window pixels
// from (x + px * scale, y + py * scale), scale of them each way. x and y are
// negative when a window smaller than the picture crops it.
struct Placement {
  int scale = 1;
  int x = 0;
  int y = 0;
};

// The placement for a window of the given size (scale 1 when even that does
// not fit).
Placement place_picture(int picture_width, int picture_height, int window_width, int window_height);

// A window's pixels, 0x00RRGGBB like ours, `pitch` bytes from row to row.
struct WindowPixels {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The part of the window that picture rows [first_row, end_row) cover. Only
// the window's size counts: its pixels may be of any layout, or none.
Rect window_rect(const Surface& picture, int first_row, int end_row, const WindowPixels& window,
                 const Placement& at);

// The part of the window the picture leaves uncovered, as at most four
// rectangles that do not overlap: the rows above and below the picture,
// across the whole window, then the columns left and right of it. The whole
// window when the picture covers none of it (or is empty).
struct Bands {
  std::array<Rect, 4> rects{};
  int count = 0;
};
Bands window_bands(int picture_width, int picture_height, int window_width, int window_height,
                   const Placement& at);

// Which of the displays, by their bounds on the desktop, holds the point
// (the pointer, say): the first that does, else 0.
int display_holding(int x, int y, std::span<const Rect> displays);

// Draws picture rows [first_row, end_row) scaled onto the window, cropped to
// it.
void scale_rows(const Surface& picture, int first_row, int end_row, const WindowPixels& window,
                const Placement& at);

}  // namespace plimko::window::sdl
