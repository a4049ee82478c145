// The mouse and keyboard polls: the only code that changes the input state.
#include "core/input/input.h"

#include <algorithm>

#include "core/core_state.h"
#include "core/display/display.h"
#include "plimko/platform.h"
#include "window/window.h"

namespace plimko {
namespace {

core::Mouse& mouse() {
  return core::CORE.mouse;
}
core::Keyboard& keyboard() {
  return core::CORE.keyboard;
}

}  // namespace

int start_mouse() {
  mouse() = core::Mouse{};
  return 1;
}

void release_mouse() {
  if (mouse().taken && core::display_open()) window::grab_mouse(false);
  mouse().taken = false;
}

int poll_mouse() {
  core::Mouse& m = mouse();
  if (!core::display_active()) {
    // Inactive: nothing changes, and the mouse goes back to the system.
    release_mouse();
    if (core::display_open()) window::take_mouse_input();  // not the program's
    return 0;
  }
  const window::MouseReport input = window::take_mouse_input();
  if (!m.taken) {
    // Input from before the mouse was ours is not the program's.
    window::grab_mouse(true);
    m.taken = true;
    return 1;
  }
  const Surface& picture = core::back_buffer();
  const long long x = input.placed ? input.x : m.x + input.dx;
  const long long y = input.placed ? input.y : m.y + input.dy;
  m.x = static_cast<int>(std::clamp<long long>(x, 0, picture.width - 1));
  m.y = static_cast<int>(std::clamp<long long>(y, 0, picture.height - 1));
  for (int i = 0; i < 3; ++i)
    if (input.last_change[i] >= 0) m.buttons[i] = input.last_change[i];
  return 1;
}

int mouse_x() {
  return mouse().x;
}
int mouse_y() {
  return mouse().y;
}

int mouse_button(int n) {
  if (n < 1 || n > 3) return 0;
  return mouse().buttons[n - 1];
}

int start_keyboard() {
  keyboard() = core::Keyboard{};
  return 1;
}

void release_keyboard() {
  keyboard() = core::Keyboard{};
}

int poll_keyboard() {
  std::array<bool, 256> down{};
  if (!core::display_active() || !window::read_keys(&down)) {
    keyboard().ready = false;
    return 0;
  }
  keyboard().down = down;
  keyboard().ready = true;
  return 1;
}

int key_held(int code) {
  if (!keyboard().ready || code < 0 || code > 255) return 0;
  return keyboard().down[code] ? 128 : 0;
}

}  // namespace plimko
