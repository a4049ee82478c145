// The mouse and keyboard polls over the null window layer: what a program
// sees through mouse_*, key_held and the grab, poll by poll.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "plimko/platform.h"
#include "window/null/null_window.h"
#include "window/shared/reports.h"

namespace plimko {
namespace {

using window::null::null_window;

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset();
    window::null::reset_null_window();
    start_sprites();
    start_mouse();
    start_keyboard();
    ASSERT_EQ(open_display(320, 240, 32, ""), 1);
  }
  void TearDown() override {
    close_display();
    core::reset();
  }
};

TEST_F(Input, FirstPollTakesTheMouseAndDropsWhatCameBefore) {
  window::add_motion(&null_window().mouse, 50, 50);
  window::add_button(&null_window().mouse, 1, true);
  EXPECT_EQ(poll_mouse(), 1);
  EXPECT_TRUE(null_window().mouse_grabbed);
  EXPECT_EQ(mouse_x(), 0);
  EXPECT_EQ(mouse_button(1), 0);
  window::add_motion(&null_window().mouse, 50, 60);
  poll_mouse();
  EXPECT_EQ(mouse_x(), 50);
  EXPECT_EQ(mouse_y(), 60);
}

TEST_F(Input, PositionStaysOnThePictureWhateverTheMotion) {
  poll_mouse();
  const struct {
    long long dx, dy;
    int x, y;
  } steps[] = {{-5, -5, 0, 0},
               {1000, 1000, 319, 239},
               {-1, 0, 317, 239},
               {LLONG_MAX, 0, 319, 239},
               {INT_MIN, INT_MIN, 0, 0}};
  for (const auto& s : steps) {
    window::add_motion(&null_window().mouse, s.dx, s.dy);
    window::add_motion(&null_window().mouse, s.dx, s.dy);  // twice: the sum must not overflow
    poll_mouse();
    EXPECT_EQ(mouse_x(), s.x) << s.dx;
    EXPECT_EQ(mouse_y(), s.y) << s.dy;
  }
}

// A layer that knows where the pointer is (a page without pointer lock, a
// finger) hands over a place: the mouse goes there, clamped, from wherever
// it was, also after the display was closed and opened again or the mouse
// started again, which keep or reset the core's place but not the layer's.
TEST_F(Input, APlaceIsWhereTheMouseGoesWhateverItsPlaceWas) {
  poll_mouse();
  window::add_motion(&null_window().mouse, 200, 100);
  poll_mouse();
  ASSERT_EQ(mouse_x(), 200);
  const struct {
    const char* before;
    long long x, y;
    int want_x, want_y;
  } steps[] = {{"nothing", 100, 50, 100, 50},
               {"display opened again", 150, 60, 150, 60},
               {"mouse started again", 10, 20, 10, 20},
               {"nothing", 500, -7, 319, 0},
               {"nothing", LLONG_MAX, LLONG_MIN, 319, 0}};
  for (const auto& s : steps) {
    const std::string before = s.before;
    if (before == "display opened again") {
      close_display();
      ASSERT_EQ(start_sprites(), 1);
      ASSERT_EQ(open_display(320, 240, 32, ""), 1);
      poll_mouse();  // takes the mouse again
    } else if (before == "mouse started again") {
      start_mouse();
      poll_mouse();
    }
    window::add_motion(&null_window().mouse, 7, 7);  // a place wins over motion with it
    window::place(&null_window().mouse, s.x, s.y);
    poll_mouse();
    EXPECT_EQ(mouse_x(), s.want_x) << "after " << s.before;
    EXPECT_EQ(mouse_y(), s.want_y) << "after " << s.before;
  }
}

TEST_F(Input, ButtonsShowTheirLastChangeUpToThePoll) {
  EXPECT_EQ(mouse_button(1), 0);  // before any poll
  poll_mouse();
  window::add_button(&null_window().mouse, 2, true);
  poll_mouse();
  EXPECT_EQ(mouse_button(2), 1);
  poll_mouse();
  EXPECT_EQ(mouse_button(2), 1) << "held until released";
  window::add_button(&null_window().mouse, 1, true);
  window::add_button(&null_window().mouse, 1, false);
  poll_mouse();
  EXPECT_EQ(mouse_button(1), 0) << "pressed and released between two polls";
  for (int n : {0, 4, -1}) EXPECT_EQ(mouse_button(n), 0);
}

// Each button keeps its own state: a press holds it down through polls that
// bring nothing for it, its release lets it up, and neither touches the
// other buttons.
TEST_F(Input, EachButtonIsHeldUntilItsOwnRelease) {
  poll_mouse();
  auto buttons = [] {
    return std::array<int, 3>{mouse_button(1), mouse_button(2), mouse_button(3)};
  };
  const struct {
    int button;
    bool pressed;
    std::array<int, 3> want;
  } steps[] = {
      {1, true, {1, 0, 0}},  {2, true, {1, 1, 0}},  {3, true, {1, 1, 1}}, {2, false, {1, 0, 1}},
      {1, false, {0, 0, 1}}, {3, false, {0, 0, 0}}, {3, true, {0, 0, 1}}, {3, false, {0, 0, 0}},
  };
  for (const auto& s : steps) {
    window::add_button(&null_window().mouse, s.button, s.pressed);
    poll_mouse();
    EXPECT_EQ(buttons(), s.want) << "button " << s.button << (s.pressed ? " pressed" : " released");
    poll_mouse();  // a poll with no change keeps them
    EXPECT_EQ(buttons(), s.want) << "a poll later";
  }
}

// Several changes of one button between two polls: the last one counts.
TEST_F(Input, BetweenTwoPollsTheLastChangeOfAButtonCounts) {
  poll_mouse();
  const struct {
    std::vector<bool> changes;  // of button 3, in order
    int want;
  } cases[] = {
      {{true, false}, 0},
      {{true, false, true}, 1},
      {{false, true}, 1},
      {{true, true, false}, 0},
  };
  for (const auto& c : cases) {
    window::add_button(&null_window().mouse, 3, false);
    poll_mouse();
    ASSERT_EQ(mouse_button(3), 0);
    for (bool pressed : c.changes) window::add_button(&null_window().mouse, 3, pressed);
    poll_mouse();
    EXPECT_EQ(mouse_button(3), c.want) << ::testing::PrintToString(c.changes);
  }
  // Held, then released and pressed again between two polls: still held.
  window::add_button(&null_window().mouse, 1, true);
  poll_mouse();
  window::add_button(&null_window().mouse, 1, false);
  window::add_button(&null_window().mouse, 1, true);
  poll_mouse();
  EXPECT_EQ(mouse_button(1), 1);
}

TEST_F(Input, InactiveDisplayChangesNothingAndGivesTheMouseBack) {
  poll_mouse();
  window::add_motion(&null_window().mouse, 10, 10);
  poll_mouse();
  null_window().active = false;
  window::add_motion(&null_window().mouse, 30, 30);
  window::add_button(&null_window().mouse, 1, true);
  EXPECT_EQ(poll_mouse(), 0);
  EXPECT_FALSE(null_window().mouse_grabbed);
  EXPECT_EQ(mouse_x(), 10);
  EXPECT_EQ(mouse_button(1), 0);
  null_window().active = true;
  poll_mouse();  // takes it again; what came while away is not the program's
  EXPECT_TRUE(null_window().mouse_grabbed);
  poll_mouse();
  EXPECT_EQ(mouse_x(), 10);
}

TEST_F(Input, KeysRead128WhileHeldAndNothingWhileTheKeyboardIsNotReady) {
  null_window().keys[200] = true;
  EXPECT_EQ(key_held(200), 0) << "before the first snapshot";
  EXPECT_EQ(poll_keyboard(), 1);
  EXPECT_EQ(key_held(200), 128);
  EXPECT_EQ(key_held(203), 0);
  for (int code : {-1, 256, INT_MIN}) EXPECT_EQ(key_held(code), 0);

  null_window().active = false;
  EXPECT_EQ(poll_keyboard(), 0);
  EXPECT_EQ(key_held(200), 0);
  null_window().active = true;
  null_window().keys_readable = false;
  EXPECT_EQ(poll_keyboard(), 0);
  EXPECT_EQ(key_held(200), 0);
  null_window().keys_readable = true;
  EXPECT_EQ(poll_keyboard(), 1);
  EXPECT_EQ(key_held(200), 128);
}

// Every code of 0 .. 255, the ends included, reads its own key alone.
TEST_F(Input, EachCodeFromZeroTo255ReadsItsOwnKey) {
  for (int code = 0; code < 256; ++code) {
    null_window().keys = {};
    null_window().keys[code] = true;
    ASSERT_EQ(poll_keyboard(), 1);
    EXPECT_EQ(key_held(code), 128) << code;
    int held = 0;
    for (int k = 0; k < 256; ++k) held += key_held(k) != 0;
    EXPECT_EQ(held, 1) << code;
  }
}

TEST_F(Input, ReleasingGivesTheMouseBackAndForgetsTheKeys) {
  poll_mouse();
  null_window().keys[1] = true;
  poll_keyboard();
  release_mouse();
  release_keyboard();
  EXPECT_FALSE(null_window().mouse_grabbed);
  EXPECT_EQ(key_held(1), 0);
}

}  // namespace
}  // namespace plimko
