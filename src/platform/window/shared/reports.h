// Building the answers a window layer gives the core (window/window.h):
// each handed over once, and mouse input summed within its bounds, however
// much of it arrives before the core asks.
#pragma once

#include <algorithm>
#include <utility>

#include "window/window.h"

namespace plimko::window {

// Every answer about what happened since the core last asked (mouse input,
// a lost picture, a close request) is read and cleared in one step: what
// `held` holds, which is left as new.
template <typename T>
T take(T* held) {
  return std::exchange(*held, T{});
}

// Adds motion in picture pixels. Each part is clamped first, so the sum
// cannot overflow either.
inline void add_motion(MouseReport* report, long long dx, long long dy) {
  constexpr long long kLimit = MouseReport::kMotionLimit;
  report->dx = std::clamp(report->dx + std::clamp(dx, -kLimit, kLimit), -kLimit, kLimit);
  report->dy = std::clamp(report->dy + std::clamp(dy, -kLimit, kLimit), -kLimit, kLimit);
}

// Records a button's change (buttons 1..3; any other is not the program's).
inline void add_button(MouseReport* report, int button, bool pressed) {
  if (button >= 1 && button <= 3) report->last_change[button - 1] = pressed ? 1 : 0;
}

// Sends the mouse to a picture pixel instead of moving it.
inline void place(MouseReport* report, long long x, long long y) {
  constexpr long long kLimit = MouseReport::kMotionLimit;
  report->placed = true;
  report->x = std::clamp(x, -kLimit, kLimit);
  report->y = std::clamp(y, -kLimit, kLimit);
}

}  // namespace plimko::window
