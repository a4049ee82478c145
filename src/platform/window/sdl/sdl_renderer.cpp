// Presenting through an SDL renderer, for windows whose own pixels SDL cannot
// hand over: SDL 2.26's X11 window surface knows no layout for a 30-bit
// screen (10 bits a colour) and refuses with "Unknown window pixel format".
// Its software renderer draws through that same surface, so this takes
// whichever accelerated one starts (OpenGL, which Mesa also runs on a
// virtual X server) and lets it scale a streaming texture of the picture.
#include <SDL.h>

#include <string>

#include "core/display/letterbox.h"
#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {
namespace {

bool make_texture() {
  if (g_state.texture) {
    int w = 0, h = 0;
    if (SDL_QueryTexture(g_state.texture, nullptr, nullptr, &w, &h) == 0 && w == g_state.width &&
        h == g_state.height)
      return true;
    SDL_DestroyTexture(g_state.texture);
  }
  // 0x00RRGGBB, like the picture: copied as it is.
  g_state.texture = SDL_CreateTexture(g_state.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, g_state.width, g_state.height);
  if (!g_state.texture) return false;
  SDL_SetTextureScaleMode(g_state.texture, SDL_ScaleModeNearest);  // whole squares, no blur
  return true;
}

bool start_renderer() {
  const std::string surface_error = SDL_GetError();
  // No vsync asked for: frames are paced by the clock, as on the window
  // surface, and a frame that changes nothing is not presented at all (a
  // present here redraws and sends the whole window). SDL_RENDER_VSYNC=1
  // still turns it on.
  g_state.renderer = SDL_CreateRenderer(g_state.window, -1, SDL_RENDERER_ACCELERATED);
  if (!g_state.renderer) {
    SDL_SetError("%s; no renderer either: %s", surface_error.c_str(), SDL_GetError());
    return false;
  }
  SDL_RendererInfo info{};
  g_state.renderer_vsync = SDL_GetRendererInfo(g_state.renderer, &info) == 0 &&
                           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  return true;
}

}  // namespace

bool take_renderer() {
  if (!g_state.renderer && !start_renderer()) return false;
  if (!make_texture()) return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(g_state.renderer, &w, &h) != 0) return false;
  g_state.output_width = w;
  g_state.output_height = h;
  g_state.at = core::place_picture(g_state.width, g_state.height, w, h);
  g_state.shown = Surface{};
  SDL_SetRenderDrawColor(g_state.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_state.renderer);
  g_state.surface_lost = false;
  g_state.send_whole = true;
  return true;
}

bool renderer_lost() {
  int w = 0, h = 0;
  return SDL_GetRendererOutputSize(g_state.renderer, &w, &h) != 0 || w != g_state.output_width ||
         h != g_state.output_height;
}

void show_with_renderer(const Surface& picture) {
  if (picture.width != g_state.width || picture.height != g_state.height) return;
  // Only changed rows go into the texture; the frame is drawn whole, since a
  // renderer's back buffer holds nothing certain after a present.
  core::changed_rows(picture, &g_state.shown, kMergeGap, &g_state.runs);
  if (g_state.runs.empty() && !g_state.send_whole) return;  // the screen has it already
  const int pitch = picture.width * static_cast<int>(sizeof(uint32_t));
  for (const core::RowRun& run : g_state.runs) {
    const SDL_Rect rows{0, run.first, picture.width, run.end - run.first};
    if (SDL_UpdateTexture(g_state.texture, &rows, picture.row(run.first), pitch) != 0)
      g_state.shown = Surface{};  // all rows again next frame
  }
  g_state.send_whole = false;
  const SDL_Rect to{g_state.at.x, g_state.at.y, picture.width * g_state.at.scale,
                    picture.height * g_state.at.scale};
  SDL_RenderClear(g_state.renderer);
  SDL_RenderCopy(g_state.renderer, g_state.texture, nullptr, &to);
  SDL_RenderPresent(g_state.renderer);
}

void drop_renderer() {
  if (g_state.texture) SDL_DestroyTexture(g_state.texture);
  if (g_state.renderer) SDL_DestroyRenderer(g_state.renderer);
  g_state.texture = nullptr;
  g_state.renderer = nullptr;
}

}  // namespace plimko::window::sdl
