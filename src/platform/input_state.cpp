// The mouse and keyboard state, changed only by the polls.
#include <algorithm>
#include <array>

#include "backend.h"
#include "core.h"
#include "platform.h"

namespace plimko::core {
namespace {

// Not owned, and null while no display is installed, so code here tests it before each use,
// directly or through display_active().
const Backend* g_backend = nullptr;

struct Mouse {
  int x = 0, y = 0;
  std::array<int, 3> buttons{};  // buttons 1, 2, 3
  bool taken = false;
  // Waiting for the next poll: summed motion and each button's last change
  // (-1 none, 0 release, 1 press).
  long long dx = 0, dy = 0;
  std::array<int, 3> last_change{-1, -1, -1};
};

struct Keyboard {
  bool ready = false;
  std::array<bool, 256> down{};
};

Mouse g_mouse;
Keyboard g_keyboard;

void drop_waiting_mouse_events() {
  g_mouse.dx = g_mouse.dy = 0;
  g_mouse.last_change = {-1, -1, -1};
}

bool display_active() {
  return g_backend && back_buffer_open() && g_backend->active();
}

}  // namespace

void install_backend(const Backend* backend) {
  g_backend = backend;
}
const Backend* backend() {
  return g_backend;
}

void queue_mouse_motion(int dx, int dy) {
  // Clamped so that no amount of motion can overflow the sum.
  constexpr long long kLimit = 1LL << 40;
  g_mouse.dx = std::clamp<long long>(g_mouse.dx + dx, -kLimit, kLimit);
  g_mouse.dy = std::clamp<long long>(g_mouse.dy + dy, -kLimit, kLimit);
}

// Only the latest change survives until the next poll: a press and release between two polls
// leaves 0, so that click goes unseen. Button numbers outside 1 to 3 are dropped.
void queue_mouse_button(int button, bool pressed) {
  if (button >= 1 && button <= 3) g_mouse.last_change[button - 1] = pressed ? 1 : 0;
}

void reset_input() {
  g_mouse = Mouse{};
  g_keyboard = Keyboard{};
}

}  // namespace plimko::core

namespace plimko {

using core::g_keyboard;
using core::g_mouse;

int poll_mouse() {
  const core::Backend* b = core::g_backend;
  if (!core::display_active()) {
    // Inactive: nothing changes, and the mouse goes back to the system.
    if (g_mouse.taken && b) b->grab_mouse(false);
    g_mouse.taken = false;
    core::drop_waiting_mouse_events();
    return 0;
  }
  // The backend answers by calling queue_mouse_motion and queue_mouse_button, so this must run
  // before the sums are read below. b is non-null here because display_active() has tested the
  // same pointer.
  b->collect_mouse_events();
  if (!g_mouse.taken) {
    // Events from before the mouse was ours are not the program's.
    b->grab_mouse(true);
    g_mouse.taken = true;
    core::drop_waiting_mouse_events();
    return 1;
  }
  const int width = core::back_buffer().width, height = core::back_buffer().height;
  // The sum is taken in long long and clamped before narrowing. With x at 310, a width of 320 and
  // a motion of 25, 335 becomes 319; the excess is discarded, so moving back takes effect at once.
  g_mouse.x = static_cast<int>(std::clamp<long long>(g_mouse.x + g_mouse.dx, 0, width - 1));
  g_mouse.y = static_cast<int>(std::clamp<long long>(g_mouse.y + g_mouse.dy, 0, height - 1));
  for (int i = 0; i < 3; ++i)
    if (g_mouse.last_change[i] >= 0) g_mouse.buttons[i] = g_mouse.last_change[i];
  core::drop_waiting_mouse_events();
  return 1;
}

int start_mouse() {
  g_mouse = core::Mouse{};
  return 1;
}

void release_mouse() {
  if (g_mouse.taken && core::g_backend) core::g_backend->grab_mouse(false);
  g_mouse.taken = false;
  core::drop_waiting_mouse_events();
}

int start_keyboard() {
  g_keyboard = core::Keyboard{};
  return 1;
}

void release_keyboard() {
  g_keyboard = core::Keyboard{};
}

int mouse_x() {
  return g_mouse.x;
}
int mouse_y() {
  return g_mouse.y;
}

int mouse_button(int n) {
  if (n < 1 || n > 3) return 0;
  return g_mouse.buttons[n - 1];
}

int poll_keyboard() {
  bool down[256] = {};
  // When this fails, down keeps its old contents, but key_held reports 0 for every key while ready
  // is false.
  if (!core::display_active() || !core::g_backend->read_keys(down)) {
    g_keyboard.ready = false;
    return 0;
  }
  std::copy(std::begin(down), std::end(down), g_keyboard.down.begin());
  g_keyboard.ready = true;
  return 1;
}

int key_held(int code) {
  if (!g_keyboard.ready || code < 0 || code > 255) return 0;
  return g_keyboard.down[code] ? 128 : 0;
}

int present_frame() {
  const core::Backend* b = core::g_backend;
  if (!b || !core::back_buffer_open()) return 0;
  // Events come first because they update the focus that active() reads. They also queue mouse
  // input, which waits here for the next poll_mouse. The surface must then be restored before
  // show() draws on it.
  b->handle_window_events();
  if (!b->active()) return 0;
  if (!b->restore_if_lost()) return 0;
  b->show(core::back_buffer());
  return 1;
}

}  // namespace plimko
