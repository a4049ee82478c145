/*
 * Two bit masks remember who got each button's press, so its release follows that press even if
 * the pointer changed hands in between.
 */
#include "window/web/web_buttons.h"

#include "window/shared/reports.h"

namespace plimko::window::web {
namespace {

constexpr int kButtons = 3;

// Button 0 (back, forward) gets no bit, so release() finds it in neither mask and returns false;
// button 3 gives 0b100.
unsigned bit(int button) {
  return button >= 1 && button <= kButtons ? 1u << (button - 1) : 0u;
}

}  // namespace

int button_number(int browser_button) {
  switch (browser_button) {
    case 0:
      return 1;
    case 2:
      return 2;
    case 1:
      return 3;
    default:
      return 0;
  }
}

void press(Buttons* buttons, int browser_button, bool for_program, MouseReport* report) {
  const int button = button_number(browser_button);
  if (!for_program) {
    buttons->taking |= bit(button);
    return;
  }
  add_button(report, button, true);
  buttons->held |= bit(button);
}

bool release(Buttons* buttons, int browser_button, MouseReport* report) {
  const int button = button_number(browser_button);
  const unsigned b = bit(button);
  if (buttons->taking & b) {
    buttons->taking &= ~b;  // the next click of it is the program's
    return true;
  }
  if (!(buttons->held & b)) return false;
  add_button(report, button, false);
  buttons->held &= ~b;
  return true;
}

void let_go(Buttons* buttons, MouseReport* report) {
  for (int button = 1; button <= kButtons; ++button)
    if (buttons->held & bit(button)) add_button(report, button, false);
  // With these bits gone, the real release that comes later is not reported twice; taking stays,
  // so its click's release is still swallowed.
  buttons->held = 0;
}

}  // namespace plimko::window::web
