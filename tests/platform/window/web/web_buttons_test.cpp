// The web layer's mouse buttons, driven by made-up clicks: the browser's
// numbering as ours, and which presses and releases reach the program
// around the click that takes the pointer.
#include "window/web/web_buttons.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "window/shared/reports.h"

namespace plimko::window::web {
namespace {

constexpr int kLeft = 0, kMiddle = 1, kRight = 2;  // MouseEvent.button

using Changes = std::array<int, 3>;  // MouseReport::last_change, buttons 1..3
constexpr Changes kNone{-1, -1, -1};

Changes take_changes(MouseReport* report) {
  return take(report).last_change;
}

// The demo ends on buttons 1 and 2: a middle or side click must not become
// either of them.
TEST(WebButtons, ButtonNumbers) {
  const std::pair<int, int> cases[] = {
      {kLeft, 1}, {kRight, 2}, {kMiddle, 3}, {3, 0}, {4, 0}, {-1, 0}, {1000, 0},
  };
  for (const auto& [browser, ours] : cases) EXPECT_EQ(button_number(browser), ours) << browser;
}

// The click that takes the pointer is neither pressed nor released for the
// program; the next click of that button is both, so nothing stays held.
TEST(WebButtons, TheClickThatTakesThePointerIsNobodys) {
  for (const int browser : {kLeft, kMiddle, kRight}) {
    const int ours = button_number(browser);
    Buttons buttons;
    MouseReport report;
    press(&buttons, browser, false, &report);
    EXPECT_TRUE(release(&buttons, browser, &report)) << "the page saw its release";
    EXPECT_EQ(take_changes(&report), kNone);

    for (int click = 0; click < 2; ++click) {
      press(&buttons, browser, true, &report);
      Changes pressed = kNone;
      pressed[ours - 1] = 1;
      EXPECT_EQ(take_changes(&report), pressed) << browser << ", click " << click;
      EXPECT_TRUE(release(&buttons, browser, &report));
      Changes released = kNone;
      released[ours - 1] = 0;
      EXPECT_EQ(take_changes(&report), released) << browser << ", click " << click;
    }
    EXPECT_EQ(buttons.held, 0u);
    EXPECT_EQ(buttons.taking, 0u);
  }
}

// While the click that took the pointer is still down, another button's
// click is the program's, and the taking one's release still is not.
TEST(WebButtons, AnotherButtonDuringTheTakingClick) {
  Buttons buttons;
  MouseReport report;
  press(&buttons, kLeft, false, &report);
  press(&buttons, kRight, true, &report);
  EXPECT_TRUE(release(&buttons, kLeft, &report));
  EXPECT_EQ(take_changes(&report), (Changes{-1, 1, -1}));
  EXPECT_TRUE(release(&buttons, kRight, &report));
  EXPECT_EQ(take_changes(&report), (Changes{-1, 0, -1}));
}

// Escape gives the pointer back while a button is held: it is let go then,
// and its release later is the page's. A release of a press nobody saw
// (pressed before the program wanted the mouse) is the page's too, and so
// is every side button.
TEST(WebButtons, LettingGoAndStrayReleases) {
  Buttons buttons;
  MouseReport report;
  press(&buttons, kLeft, true, &report);
  press(&buttons, kMiddle, true, &report);
  take(&report);
  let_go(&buttons, &report);
  EXPECT_EQ(take_changes(&report), (Changes{0, -1, 0}));
  EXPECT_FALSE(release(&buttons, kLeft, &report));
  EXPECT_FALSE(release(&buttons, kRight, &report));
  press(&buttons, 3, true, &report);
  press(&buttons, 4, false, &report);
  EXPECT_FALSE(release(&buttons, 3, &report));
  EXPECT_FALSE(release(&buttons, 4, &report));
  EXPECT_EQ(take_changes(&report), kNone);
  EXPECT_EQ(buttons.held | buttons.taking, 0u);
}

}  // namespace
}  // namespace plimko::window::web
