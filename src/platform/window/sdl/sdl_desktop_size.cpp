// The desktop changing size under a full-screen window (xrandr, a monitor
// plugged in). A window manager resizes a full-screen window itself; without
// one nobody does, and SDL 2.26 reads the X screen's size only at start, so
// the screen's size is asked from the X server now and then.
#include <SDL.h>

#include "window/sdl/sdl_state.h"
#include "window/sdl/sdl_x11.h"

namespace plimko::window::sdl {
namespace {

// About once a second at 60 frames a second: a round trip to the server is
// too dear for every frame, and a second late is soon enough for this.
constexpr int kFramesBetweenChecks = 60;

}  // namespace

void fit_to_desktop() {
  if (!g_state.window || !g_state.full_screen) return;
  if (++g_state.frames_since_desktop_check < kFramesBetweenChecks) return;
  g_state.frames_since_desktop_check = 0;
  int w = 0, h = 0;
  if (!x11_screen_size(&w, &h) || w <= 0 || h <= 0) return;
  int now_w = 0, now_h = 0;
  SDL_GetWindowSize(g_state.window, &now_w, &now_h);
  if (now_w == w && now_h == h) return;  // a window manager saw to it
  // SDL keeps the size of a full-screen window to itself, and would make it
  // the screen's old size again: the window becomes an ordinary borderless
  // one of exactly the screen's size instead.
  SDL_SetWindowFullscreen(g_state.window, 0);
  SDL_SetWindowPosition(g_state.window, 0, 0);
  SDL_SetWindowSize(g_state.window, w, h);
  g_state.desktop_width = w;
  g_state.desktop_height = h;
  g_state.surface_lost = true;  // taken again at the new size
}

}  // namespace plimko::window::sdl
