// Input over SDL2: mouse events in picture pixels, the keyboard as a
// snapshot of scan codes, and taking the mouse.
#include <SDL.h>

#include "core/display/letterbox.h"
#include "core/input/scancodes.h"
#include "window/sdl/sdl_state.h"
#include "window/window.h"

namespace plimko::window {

namespace sdl {
namespace {

int button_number(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

void add_mouse_event(const SDL_Event& e) {
  if (e.type == SDL_MOUSEMOTION) {
    // Motion comes in window pixels; the picture moves one pixel per scale.
    g_state.mouse.add_motion(
        core::picture_motion(e.motion.xrel, g_state.at.scale, &g_state.motion_left_x),
        core::picture_motion(e.motion.yrel, g_state.at.scale, &g_state.motion_left_y));
  } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    g_state.mouse.add_button(button_number(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
    // With no window manager nothing else gives the focus back, and a full
    // screen window would ignore whoever clicks on it. The click itself
    // stays someone else's: the core drops input while inactive.
    if (e.type == SDL_MOUSEBUTTONDOWN && !g_state.focused && g_state.window) {
      SDL_RaiseWindow(g_state.window);
      SDL_SetWindowInputFocus(g_state.window);
    }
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
  const MouseReport report = g_state.mouse;
  g_state.mouse = MouseReport{};
  return report;
}

void grab_mouse(bool take) {
  SDL_SetRelativeMouseMode(take ? SDL_TRUE : SDL_FALSE);
}

bool read_keys(std::array<bool, 256>* down) {
  SDL_PumpEvents();
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return false;
  for (int usage = 0; usage < count && usage < 256; ++usage) {
    if (!state[usage]) continue;
    const int code = core::scan_code_from_usb_usage(usage);
    if (code) (*down)[code] = true;
  }
  return true;
}

}  // namespace plimko::window
