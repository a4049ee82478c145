// Presenting over SDL2: the picture scaled into the window's own pixels, only
// the rows that changed sent to the display; where SDL cannot hand those
// pixels over, through a renderer instead (sdl_renderer.cpp).
#include <SDL.h>

#include <string>

#include "core/display/letterbox.h"
#include "window/sdl/sdl_state.h"
#include "window/window.h"

namespace plimko::window {

namespace sdl {
namespace {

core::WindowPixels window_pixels() {
  return {static_cast<uint32_t*>(g_state.surface->pixels), g_state.surface->w, g_state.surface->h,
          g_state.surface->pitch};
}

// Draws the rows of the picture that changed since the last frame (all of
// them after a loss) and sends their rectangles to the display.
bool draw_and_send(const Surface& picture) {
  SDL_Surface* s = g_state.surface;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  if (g_state.send_whole) g_state.shown = Surface{};
  core::changed_rows(picture, &g_state.shown, kMergeGap, &g_state.runs);
  if (g_state.same_format) {
    for (const core::RowRun& run : g_state.runs)
      core::scale_rows(picture, run.first, run.end, window_pixels(), g_state.at);
  } else if (!g_state.runs.empty()) {
    // Another pixel layout (a 16-bit display, say): SDL converts while it
    // scales, the changed rows only.
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32,
        picture.width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
    if (view) {
      const int scale = g_state.at.scale;
      for (const core::RowRun& run : g_state.runs) {
        SDL_Rect from{0, run.first, picture.width, run.end - run.first};
        SDL_Rect to{g_state.at.x, g_state.at.y + run.first * scale, picture.width * scale,
                    (run.end - run.first) * scale};
        SDL_BlitScaled(view, &from, s, &to);
      }
      SDL_FreeSurface(view);
    } else {
      g_state.shown = Surface{};  // nothing drawn: every row again next frame
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (g_state.send_whole) {
    g_state.send_whole = false;
    return SDL_UpdateWindowSurface(g_state.window) == 0;
  }
  g_state.rects.clear();
  for (const core::RowRun& run : g_state.runs) {
    const core::Rect r =
        core::window_rect(picture, run.first, run.end, window_pixels(), g_state.at);
    if (r.w > 0 && r.h > 0) g_state.rects.push_back({r.x, r.y, r.w, r.h});
  }
  // Sent even when empty: the display still takes its frame.
  return SDL_UpdateWindowSurfaceRects(g_state.window, g_state.rects.data(),
                                      static_cast<int>(g_state.rects.size())) == 0;
}

}  // namespace

bool take_surface() {
  // Once on the renderer path, stay there: the window is its now.
  SDL_Surface* s = g_state.renderer ? nullptr : SDL_GetWindowSurface(g_state.window);
  if (!s) {
    const std::string surface_error = SDL_GetError();
    if (take_renderer()) return true;
    if (!g_state.renderer)
      SDL_SetError("%s; no renderer either: %s", surface_error.c_str(), SDL_GetError());
    return false;
  }
  g_state.surface = s;
  g_state.surface_width = s->w;
  g_state.surface_height = s->h;
  g_state.surface_pitch = s->pitch;
  g_state.same_format = s->format->format == SDL_PIXELFORMAT_RGB888 && s->pitch % 4 == 0;
  g_state.at = core::place_picture(g_state.width, g_state.height, s->w, s->h);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  g_state.surface_lost = false;
  g_state.send_whole = true;
  return true;
}

bool take_present_path(core::PresentOverride forced) {
  if (g_state.path_chosen) return g_state.renderer ? take_renderer() : take_surface();
  g_state.path_chosen = true;
  g_state.ask_vsync = forced == core::PresentOverride::kRenderer || may_have_swap_control();
  const bool ask = forced == core::PresentOverride::kRenderer ||
                   (forced == core::PresentOverride::kNone && g_state.ask_vsync);
  const bool waits = ask && start_renderer() && g_state.renderer_vsync;
  if (core::choose_present_path(forced, waits) == core::PresentPath::kRenderer && g_state.renderer)
    return take_renderer();
  // The window's own pixels; where SDL has none to give (Wayland, a 30-bit
  // X screen), take_surface falls back on the renderer.
  drop_renderer();
  return take_surface();
}

bool show_black() {
  if (g_state.renderer) {
    show_black_with_renderer();
    return true;
  }
  return SDL_UpdateWindowSurface(g_state.window) == 0;
}

}  // namespace sdl

using sdl::g_state;

bool restore_if_lost() {
  sdl::fit_to_desktop();
  if (g_state.renderer) {
    if (!g_state.surface_lost && !sdl::renderer_lost()) return true;
    g_state.surface_lost = true;
    return sdl::take_surface();
  }
  // SDL hands out a new surface after the window changes size; asking is
  // cheap when nothing changed.
  SDL_Surface* now = SDL_GetWindowSurface(g_state.window);
  if (!g_state.surface_lost && now && now == g_state.surface && now->w == g_state.surface_width &&
      now->h == g_state.surface_height && now->pitch == g_state.surface_pitch)
    return true;
  g_state.surface = nullptr;
  g_state.surface_lost = true;
  return sdl::take_surface();
}

void show(const Surface& picture) {
  if (g_state.renderer)
    sdl::show_with_renderer(picture);
  else if (!g_state.surface)
    return;
  else if (!sdl::draw_and_send(picture))
    g_state.surface_lost = true;  // taken again next frame
  if (!g_state.fullscreen_asked) {
    // Asked only once the first picture is up: without a window manager to
    // answer, SDL waits a tenth of a second for one.
    g_state.fullscreen_asked = true;
    SDL_SetWindowFullscreen(g_state.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

bool presents_wait_for_retrace() {
  // SDL_UpdateWindowSurface(Rects) never waits; a renderer does where its
  // vsync is the display's (sdl_renderer.cpp).
  return g_state.renderer && g_state.renderer_vsync;
}

}  // namespace plimko::window
