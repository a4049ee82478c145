// Presenting through the window's own pixels: the picture scaled into them
// and only the rows that changed sent to the display. Where SDL cannot hand
// those pixels over, the renderer takes their place.
#include <SDL.h>

#include <array>
#include <string>

#include "window/sdl/sdl_placement.h"
#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {
namespace {

WindowPixels window_pixels() {
  return {static_cast<uint32_t*>(g_state.surface->pixels), g_state.surface->w, g_state.surface->h,
          g_state.surface->pitch};
}

// Another pixel layout (a 16-bit display, say): SDL converts while it
// scales, the changed rows only. False when it could not.
bool convert_rows(const Surface& picture, std::span<const RowRun> changed) {
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32,
      picture.width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
  if (!view) return false;
  const int scale = g_state.at.scale;
  for (const RowRun& run : changed) {
    SDL_Rect from{0, run.first, picture.width, run.end - run.first};
    SDL_Rect to{g_state.at.x, g_state.at.y + run.first * scale, picture.width * scale,
                (run.end - run.first) * scale};
    SDL_BlitScaled(view, &from, g_state.surface, &to);
  }
  SDL_FreeSurface(view);
  return true;
}

// Black wherever the picture does not cover the window.
void paint_bands(SDL_Surface* s) {
  const Bands bands = window_bands(g_state.width, g_state.height, s->w, s->h, g_state.at);
  std::array<SDL_Rect, 4> rects{};
  for (int i = 0; i < bands.count; ++i) {
    const Rect& r = bands.rects[i];
    rects[i] = {r.x, r.y, r.w, r.h};
  }
  SDL_FillRects(s, rects.data(), bands.count, SDL_MapRGB(s->format, 0, 0, 0));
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
  g_state.at = place_picture(g_state.width, g_state.height, s->w, s->h);
  g_state.density = window_density(s->w);
  // Nothing is painted yet: the first show paints the bands and the picture
  // once, each pixel a single time, and sends the whole window with them.
  g_state.pixels_lost = false;
  g_state.bands_unpainted = g_state.whole_window_unsent = g_state.picture_lost = true;
  return true;
}

bool surface_lost() {
  const SDL_Surface* now = SDL_GetWindowSurface(g_state.window);
  return !now || now != g_state.surface || now->w != g_state.surface_width ||
         now->h != g_state.surface_height || now->pitch != g_state.surface_pitch;
}

bool show_on_surface(const Surface& picture, std::span<const RowRun> changed) {
  SDL_Surface* s = g_state.surface;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  if (g_state.bands_unpainted) {
    g_state.bands_unpainted = false;
    paint_bands(s);
  }
  if (g_state.same_format) {
    for (const RowRun& run : changed)
      scale_rows(picture, run.first, run.end, window_pixels(), g_state.at);
  } else if (!changed.empty() && !convert_rows(picture, changed)) {
    g_state.picture_lost = true;  // nothing drawn: every row again next frame
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (g_state.whole_window_unsent) {
    g_state.whole_window_unsent = false;
    return SDL_UpdateWindowSurface(g_state.window) == 0;
  }
  g_state.rects.clear();
  for (const RowRun& run : changed) {
    const Rect r = window_rect(picture, run.first, run.end, window_pixels(), g_state.at);
    if (r.w > 0 && r.h > 0) g_state.rects.push_back({r.x, r.y, r.w, r.h});
  }
  // Sent even when empty: the display still takes its frame.
  return SDL_UpdateWindowSurfaceRects(g_state.window, g_state.rects.data(),
                                      static_cast<int>(g_state.rects.size())) == 0;
}

}  // namespace plimko::window::sdl
