// Input over SDL2: mouse events in picture pixels, the keyboard as a
// snapshot of scan codes (sdl_input_translation.h), and taking the mouse.
#include <SDL.h>

#include "window/sdl/sdl_input_translation.h"
#include "window/sdl/sdl_state.h"
#include "window/shared/reports.h"
#include "window/window.h"

namespace plimko::window {

namespace sdl {

void add_mouse_event(const SDL_Event& e) {
  add_mouse_event(e, g_state.density, g_state.at.scale, &g_state.motion_left_over, &g_state.mouse);
  // With no window manager nothing else gives the focus back, and a full
  // screen window would ignore whoever clicks on it. The click itself stays
  // someone else's: the core drops input while inactive.
  if (e.type == SDL_MOUSEBUTTONDOWN && !g_state.focused && g_state.window) {
    SDL_RaiseWindow(g_state.window);
    SDL_SetWindowInputFocus(g_state.window);
  }
}

}  // namespace sdl

using sdl::g_state;

MouseReport take_mouse_input() {
  SDL_PumpEvents();
  SDL_Event events[64];
  int n;
  while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP)) > 0)
    for (int i = 0; i < n; ++i) sdl::add_mouse_event(events[i]);
  return take(&g_state.mouse);
}

void grab_mouse(bool take) {
  SDL_SetRelativeMouseMode(take ? SDL_TRUE : SDL_FALSE);
}

bool read_keys(std::array<bool, 256>* down) {
  SDL_PumpEvents();
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return false;
  sdl::add_held_keys(state, count, down);
  return true;
}

}  // namespace plimko::window
