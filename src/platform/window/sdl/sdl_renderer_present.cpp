// Presenting through an SDL renderer: a streaming texture of the picture,
// scaled by the same whole number onto black. Taken where its presents
// really wait for the display's retrace (Wayland, an X server whose GPU
// driver has swap control, Windows), and where SDL cannot hand over the
// window's own pixels at all (SDL 2.26 knows no layout for a 30-bit X
// screen), presents then being paced by the clock.
#include <SDL.h>

#include <cstring>
#include <string>

#include "window/sdl/sdl_placement.h"
#include "window/sdl/sdl_present_path.h"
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
  // Black until the first picture, so that it can be drawn at once.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(g_state.texture, nullptr, &pixels, &pitch) == 0) {
    std::memset(pixels, 0, static_cast<size_t>(pitch) * g_state.height);
    SDL_UnlockTexture(g_state.texture);
  }
  return true;
}

// Each frame stays up for g_state.retraces retraces: through the swap
// interval where the driver honours one (GLX swap control), otherwise by
// presenting the same picture again. Wayland's EGL takes any interval but
// waits for one frame callback whatever it is, so it gets repeats too.
void set_retraces_per_frame(const SDL_RendererInfo& info) {
  bool interval_holds = false;
  if (g_state.renderer_vsync && g_state.retraces > 1) {
    const bool gl = info.name && std::strncmp(info.name, "opengl", 6) == 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    interval_holds = gl && driver && std::strcmp(driver, "x11") == 0 &&
                     SDL_GL_SetSwapInterval(g_state.retraces) == 0 &&
                     SDL_GL_GetSwapInterval() == g_state.retraces;
    if (gl && !interval_holds) SDL_GL_SetSwapInterval(1);
  }
  g_state.presents_per_frame =
      sdl::presents_per_frame(g_state.renderer_vsync, g_state.retraces, interval_holds);
}

}  // namespace

bool start_renderer() {
  if (g_state.renderer) return true;
  // Vsync is asked for only where it can be real: elsewhere SDL's OpenGL
  // renderer would only try the driver's swap control and fail.
  const Uint32 flags =
      SDL_RENDERER_ACCELERATED | (g_state.ask_vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  g_state.renderer = SDL_CreateRenderer(g_state.window, -1, flags);
  if (!g_state.renderer) return false;
  SDL_RendererInfo info{};
  RendererFacts facts;
  if (SDL_GetRendererInfo(g_state.renderer, &info) == 0) {
    facts.started = true;
    facts.name = info.name ? info.name : "";
    facts.vsync_flag = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // The renderer's context is the current one right after creating it.
    if (facts.name.starts_with("opengl")) facts.gl_swap_interval = SDL_GL_GetSwapInterval();
  }
  g_state.renderer_vsync = renderer_waits_for_retrace(facts);
  set_retraces_per_frame(info);
  return true;
}

bool take_renderer() {
  if (!start_renderer()) return false;
  if (!make_texture()) return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(g_state.renderer, &w, &h) != 0) return false;
  g_state.output_width = w;
  g_state.output_height = h;
  g_state.at = place_picture(g_state.width, g_state.height, w, h);
  g_state.density = window_density(w);
  SDL_SetRenderDrawColor(g_state.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_state.renderer);
  g_state.pixels_lost = false;
  g_state.whole_window_unsent = g_state.picture_lost = true;
  return true;
}

bool renderer_lost() {
  int w = 0, h = 0;
  return SDL_GetRendererOutputSize(g_state.renderer, &w, &h) != 0 || w != g_state.output_width ||
         h != g_state.output_height;
}

void show_with_renderer(const Surface& picture, std::span<const RowRun> changed) {
  if (picture.width != g_state.width || picture.height != g_state.height) return;
  // Paced by the clock, a frame that changes nothing need not be sent; when
  // presents wait for the retrace, they are what paces the loop.
  if (!g_state.renderer_vsync && changed.empty() && !g_state.whole_window_unsent) return;
  // Only changed rows go into the texture; the frame is drawn whole, since a
  // renderer's back buffer holds nothing certain after a present.
  const int pitch = picture.width * static_cast<int>(sizeof(uint32_t));
  for (const RowRun& run : changed) {
    const SDL_Rect rows{0, run.first, picture.width, run.end - run.first};
    if (SDL_UpdateTexture(g_state.texture, &rows, picture.row(run.first), pitch) != 0)
      g_state.picture_lost = true;  // all rows again next frame
  }
  g_state.whole_window_unsent = false;
  const SDL_Rect to{g_state.at.x, g_state.at.y, picture.width * g_state.at.scale,
                    picture.height * g_state.at.scale};
  const bool wayland = wayland_paces(g_state.renderer);
  for (int i = 0; i < g_state.presents_per_frame; ++i) {
    SDL_RenderClear(g_state.renderer);
    SDL_RenderCopy(g_state.renderer, g_state.texture, nullptr, &to);
    if (wayland) ask_frame_callback();
    SDL_RenderPresent(g_state.renderer);
    if (wayland) wait_frame_callback();
  }
}

void draw_black_with_renderer() {
  // The black texture is drawn as every frame will be: a driver that builds
  // its shaders at the first draw (Wine's Direct3D on software OpenGL takes
  // half a second) does so here, before the loop, and not while input waits.
  // Flushed, not presented: the first picture is the first thing shown, so
  // the whole window is not sent an extra time before it.
  const SDL_Rect to{g_state.at.x, g_state.at.y, g_state.width * g_state.at.scale,
                    g_state.height * g_state.at.scale};
  SDL_RenderClear(g_state.renderer);
  SDL_RenderCopy(g_state.renderer, g_state.texture, nullptr, &to);
  SDL_RenderFlush(g_state.renderer);
}

void release_renderer() {
  if (g_state.texture) SDL_DestroyTexture(g_state.texture);
  g_state.texture = nullptr;
  if (g_state.renderer) SDL_DestroyRenderer(g_state.renderer);
  if (g_state.wayland.unsynced == g_state.renderer) g_state.wayland.unsynced = nullptr;
  g_state.renderer = nullptr;
  g_state.renderer_vsync = false;
  g_state.presents_per_frame = 1;
}

}  // namespace plimko::window::sdl
