// Presenting over SDL2: choosing how frames reach the screen, taking the
// window's pixels again when they are lost, and showing the picture, through
// the window's own pixels (sdl_surface_present.cpp) or a renderer
// (sdl_renderer_present.cpp).
#include <SDL.h>

#include <algorithm>

#include "window/sdl/sdl_present_path.h"
#include "window/sdl/sdl_state.h"
#include "window/shared/reports.h"
#include "window/window.h"

namespace plimko::window {

namespace sdl {

bool take_present_path(PresentOverride forced) {
  if (g_state.path_chosen) return g_state.renderer ? take_renderer() : take_surface();
  g_state.path_chosen = true;
  g_state.ask_vsync = forced == PresentOverride::kRenderer || may_have_swap_control();
  const bool ask = forced == PresentOverride::kRenderer ||
                   (forced == PresentOverride::kNone && g_state.ask_vsync);
  const bool waits = ask && start_renderer() && g_state.renderer_vsync;
  if (choose_present_path(forced, waits) == PresentPath::kRenderer && g_state.renderer)
    return take_renderer();
  // The window's own pixels; where SDL has none to give (Wayland, a 30-bit
  // X screen), take_surface falls back on the renderer.
  release_renderer();
  return take_surface();
}

int window_density(int pixel_width) {
  int units = 0;
  SDL_GetWindowSize(g_state.window, &units, nullptr);
  return units > 0 ? std::max(1, (pixel_width + units / 2) / units) : 1;
}

bool ready_first_show() {
  if (g_state.renderer) draw_black_with_renderer();
  return true;
}

}  // namespace sdl

using sdl::g_state;

bool restore_if_lost() {
  sdl::fit_to_desktop();
  if (g_state.renderer) {
    if (!g_state.pixels_lost && !sdl::renderer_lost()) return true;
    g_state.pixels_lost = true;
    return sdl::take_surface();
  }
  // SDL hands out a new surface after the window changes size; asking is
  // cheap when nothing changed.
  if (!g_state.pixels_lost && !sdl::surface_lost()) return true;
  g_state.surface = nullptr;
  g_state.pixels_lost = true;
  return sdl::take_surface();
}

bool needs_whole_picture() {
  return take(&g_state.picture_lost);
}

void show(const Surface& picture, std::span<const RowRun> changed) {
  if (g_state.renderer)
    sdl::show_with_renderer(picture, changed);
  else if (!g_state.surface)
    return;
  else if (!sdl::show_on_surface(picture, changed))
    g_state.pixels_lost = true;  // taken again next frame
  if (g_state.full_screen_pending && g_state.pictures_before_full_screen-- <= 0) {
    // Asked only once the first picture is up: SDL may wait for an answer
    // (on X, where it is not asked this way, a tenth of a second without a
    // window manager).
    g_state.full_screen_pending = false;
    SDL_SetWindowFullscreen(g_state.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

}  // namespace plimko::window
