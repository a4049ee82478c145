// Opening, presenting and closing the display, on the null window layer:
// what the core decides before and after asking the window.
#include "core/display/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/core_state.h"
#include "plimko/platform.h"
#include "test_support.h"
#include "window/null/null_window.h"
#include "window/shared/reports.h"

namespace plimko {
namespace {

using window::null::null_window;

// Each test starts and ends with a reset core and null window, so none sees what an earlier one
// left. Tests steer the null window through its fields, call the public functions, then check
// results, counters and the last picture shown.
class Display : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { fresh(); }
  static void fresh() {
    testing::fresh_core_and_null_window();
    // The hook keeps a copy of each picture shown, so its pixels can be checked after
    // present_frame() has returned. fresh() is static and has no object to capture, so shown_ is
    // static too.
    null_window().on_show = [](const Surface& picture) { shown_ = picture; };
    // Cleared because tests with several cases call fresh() between them, and a picture left from
    // one case could satisfy the next one's checks.
    shown_ = Surface{};
  }
  static Surface shown_;
};
Surface Display::shown_;

// open_display() is called although start_sprites() has failed: it must fail in turn and leave the
// window layer's own reason in display_error().
TEST_F(Display, WithoutAWindowSystemNothingOpensAndTheReasonIsKept) {
  null_window().can_start = false;
  EXPECT_EQ(start_sprites(), 0);
  EXPECT_EQ(open_display(320, 240, 32, ""), 0);
  EXPECT_EQ(std::string(display_error()), "no display (the null window layer was told so)");
  EXPECT_EQ(present_frame(), 0);
  EXPECT_EQ(screen_target().kind, Target::kNone);
}

// The picture obeys the one size rule images do, checked before anything
// changes: a request the rule refuses must leave an open display as it was,
// not fail later for want of memory with the display gone.
TEST_F(Display, OneSizeRuleDecidesEveryOpenBeforeAnythingChanges) {
  struct Case {
    int width, height, depth;
    bool accepted;
  };
  // The sides alone do not decide: kMaxImageSide is accepted beside 1 but refused beside itself.
  // The area counts too: 4096x4096 is 16,777,216 pixels and passes, while 4097x4096 has 4,096 more
  // and does not.
  for (const Case& c :
       {Case{320, 240, 16, false}, Case{0, 240, 32, false}, Case{320, -1, 32, false},
        Case{kMaxImageSide + 1, 1, 32, false}, Case{1, kMaxImageSide + 1, 32, false},
        Case{kMaxImageSide, kMaxImageSide, 32, false}, Case{4097, 4096, 32, false},
        Case{4096, 4097, 32, false}, Case{kMaxImageSide, 1, 32, true},
        Case{1, kMaxImageSide, 32, true}, Case{4096, 4096, 32, true}}) {
    const std::string name =
        std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.depth);
    fresh();
    ASSERT_EQ(start_sprites(), 1);
    if (c.accepted) {
      ASSERT_EQ(open_display(c.width, c.height, c.depth, ""), 1) << name << ": " << display_error();
      EXPECT_EQ(null_window().opened.width, c.width) << name;
      EXPECT_EQ(null_window().opened.height, c.height) << name;
      EXPECT_EQ(begin_drawing(screen_target()), 1) << name;
      EXPECT_EQ(read_pixel(c.width - 1, c.height - 1), 0) << name;
      EXPECT_EQ(read_pixel(c.width, 0), -1) << name;
      end_drawing();
      continue;
    }
    EXPECT_EQ(open_display(c.width, c.height, c.depth, ""), 0) << name;
    EXPECT_EQ(std::string(display_error()), "unsupported display size or depth") << name;
    EXPECT_FALSE(null_window().open) << name;

    ASSERT_EQ(open_window(8, 4, 32, ""), 1);
    ASSERT_EQ(begin_drawing(screen_target()), 1);
    fill_rect(1, 1, 1, 1, make_colour(1, 2, 3));
    end_drawing();
    EXPECT_EQ(open_display(c.width, c.height, c.depth, ""), 0) << name;
    EXPECT_EQ(std::string(display_error()), "unsupported display size or depth") << name;
    // The open window came from open_window(), while the refused call asks for full screen. The
    // flag still being false shows that the request did not reach the window layer.
    EXPECT_FALSE(null_window().opened.full_screen) << name << ": the window is the one we had";
    EXPECT_EQ(present_frame(), 1) << name << ": the display stays open";
    EXPECT_EQ(shown_.width, 8) << name;
    EXPECT_EQ(begin_drawing(screen_target()), 1) << name;
    EXPECT_EQ(read_pixel(1, 1), make_colour(1, 2, 3)) << name << ": with its picture";
    end_drawing();
  }
}

TEST_F(Display, FullScreenOrWindowedPictureStartsBlack) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_display(320, 240, 32, "title"), 1);
  EXPECT_TRUE(null_window().opened.full_screen);
  EXPECT_EQ(null_window().opened.width, 320);
  // No close_display() is needed between the two opens, and a null title is accepted.
  ASSERT_EQ(open_window(100, 50, 32, nullptr), 1);
  EXPECT_FALSE(null_window().opened.full_screen);
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  EXPECT_EQ(read_pixel(99, 49), 0);
  EXPECT_EQ(read_pixel(100, 0), -1);
  end_drawing();
}

TEST_F(Display, OpeningAgainReplacesThePictureAndKeepsTheSprites) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_display(320, 240, 32, ""), 1);
  testing::put_sprite(2, 2, 1, {0x112233, 0x445566});
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  fill_rect(0, 0, 10, 10, make_colour(255, 255, 255));
  end_drawing();
  start_mouse();
  poll_mouse();
  window::add_motion(&null_window().mouse, 300, 200);
  poll_mouse();
  ASSERT_EQ(open_window(40, 30, 32, ""), 1);
  EXPECT_EQ(sprite_width(2), 2);
  EXPECT_EQ(mouse_x(), 39) << "the mouse stays on the smaller picture";
  EXPECT_EQ(mouse_y(), 29);
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  EXPECT_EQ(read_pixel(0, 0), 0);
  EXPECT_EQ(read_pixel(39, 29), 0);
  EXPECT_EQ(read_pixel(40, 0), -1);
  end_drawing();
}

TEST_F(Display, PresentShowsTheBackBufferOnlyWhileActiveAndRestorable) {
  ASSERT_EQ(start_sprites(), 1);
  EXPECT_EQ(present_frame(), 0);  // not open yet
  ASSERT_EQ(open_display(8, 4, 32, ""), 1);
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  fill_rect(1, 1, 1, 1, make_colour(1, 2, 3));
  end_drawing();

  EXPECT_EQ(present_frame(), 1);
  ASSERT_EQ(shown_.width, 8);
  EXPECT_EQ(colour_from_pixel(shown_.row(1)[1]), make_colour(1, 2, 3));

  null_window().active = false;
  EXPECT_EQ(present_frame(), 0);
  null_window().active = true;
  null_window().restorable = false;
  EXPECT_EQ(present_frame(), 0);
  // Three frames were asked for while open, but only the first reached the window: the inactive
  // and the unrestorable one were turned away before being counted.
  EXPECT_EQ(null_window().presents, 1);
}

TEST_F(Display, AnOrdinaryWindowKeepsShowingBehindOthersButTheInputIsNotOurs) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_window(8, 4, 32, ""), 1);
  null_window().active = false;
  null_window().keys[1] = true;
  EXPECT_EQ(present_frame(), 1);
  // Showing and input part ways here: with the window not active, frames still go out, but both
  // polls return 0 and the mouse is left alone.
  EXPECT_EQ(poll_keyboard(), 0);
  EXPECT_EQ(poll_mouse(), 0);
  EXPECT_FALSE(null_window().mouse_grabbed);
  null_window().restorable = false;
  EXPECT_EQ(present_frame(), 0);
  EXPECT_EQ(null_window().presents, 1);
}

// present_frame() comes first in both halves because the polls follow its outcome. After a failed
// present they return 0, held keys read as released and the mouse is let go; after one that
// succeeds they work again.
TEST_F(Display, PixelsThatCannotBeTakenAgainMakeTheDisplayInactiveUntilTheyCan) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_display(8, 4, 32, ""), 1);
  start_mouse();
  null_window().keys[0x4D] = true;  // Right
  EXPECT_EQ(poll_mouse(), 1);
  EXPECT_TRUE(null_window().mouse_grabbed);
  EXPECT_EQ(poll_keyboard(), 1);
  EXPECT_EQ(key_held(0x4D), 128);

  null_window().restorable = false;
  EXPECT_EQ(present_frame(), 0);
  EXPECT_EQ(poll_keyboard(), 0);
  EXPECT_EQ(key_held(0x4D), 0) << "walking must stop";
  EXPECT_EQ(poll_mouse(), 0);
  EXPECT_FALSE(null_window().mouse_grabbed) << "the mouse is given back";

  null_window().restorable = true;
  EXPECT_EQ(present_frame(), 1);
  EXPECT_EQ(poll_keyboard(), 1);
  // The null window's key stayed down throughout, so it reads as held again without a new press.
  EXPECT_EQ(key_held(0x4D), 128);
  EXPECT_EQ(poll_mouse(), 1);
  EXPECT_TRUE(null_window().mouse_grabbed);
}

// A loop whose frames nobody sees must sleep on the window's events instead
// of spinning, and one whose frames are shown must not wait twice.
TEST_F(Display, PresentWaitsForWindowEventsOnlyWhileNothingIsShown) {
  struct Case {
    const char* name;
    bool full_screen, active, restorable, shown;
  };
  // In every row, shown equals restorable && (active || !full_screen). Being behind others
  // therefore hides a full-screen picture but not a window, and lost pixels stop even a display in
  // front.
  for (const Case& c : {Case{"full screen in front", true, true, true, true},
                        Case{"full screen behind others", true, false, true, false},
                        Case{"window behind others", false, false, true, true},
                        Case{"pixels lost for good", true, true, false, false}}) {
    fresh();
    ASSERT_EQ(start_sprites(), 1);
    ASSERT_EQ(c.full_screen ? open_display(8, 4, 32, "") : open_window(8, 4, 32, ""), 1);
    null_window().active = c.active;
    null_window().restorable = c.restorable;
    // Presented twice to show that the wait is made once per unseen frame: two such frames give 2
    // waits and 0 presents, two shown ones 0 waits and 2 presents.
    EXPECT_EQ(present_frame(), c.shown ? 1 : 0) << c.name;
    EXPECT_EQ(present_frame(), c.shown ? 1 : 0) << c.name;
    EXPECT_EQ(null_window().waits, c.shown ? 0 : 2) << c.name;
    EXPECT_EQ(null_window().presents, c.shown ? 2 : 0) << c.name;
    if (!c.shown) {
      EXPECT_EQ(null_window().last_wait, core::kIdleWaitWithoutPeriod)
          << c.name << ": the null layer has no period; a frame of a 60 Hz screen instead";
    }
  }
  // Nothing open: nothing to wait for either.
  fresh();
  EXPECT_EQ(present_frame(), 0);
  EXPECT_EQ(null_window().waits, 0);
}

TEST_F(Display, CloseRequestsAreReportedNeverActedOn) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_window(8, 4, 32, ""), 1);
  EXPECT_EQ(present_frame(), 1);
  EXPECT_EQ(close_requested(), 0);
  null_window().close_requested = true;
  EXPECT_EQ(present_frame(), 1);  // still shown: the program decides
  EXPECT_EQ(close_requested(), 1);
  EXPECT_EQ(present_frame(), 1);
  EXPECT_EQ(close_requested(), 1) << "a request stays until the display closes";
  close_display();
  EXPECT_EQ(close_requested(), 0);
}

// A lost display ends the program from the core alone, the same way
// whichever way the layer tells it: with the events (the Wayland check), or
// through the way out start() handed it (Xlib's handler, which cannot
// return). The layer's line, alone on stderr, and status 1.
TEST_F(Display, ALostDisplayEndsTheProgramWithTheLayersLineAndStatusOne) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_display(8, 4, 32, ""), 1);
  EXPECT_EQ(present_frame(), 1) << "a display that is there ends nothing";
  EXPECT_EXIT(
      {
        null_window().display_gone = "X connection to :7 broken";
        present_frame();
        std::fprintf(stderr, "still running\n");
        std::exit(3);
      },
      ::testing::ExitedWithCode(1), "^X connection to :7 broken\n$");
  ASSERT_NE(null_window().end_for_lost_display, nullptr) << "start() hands the core's way out";
  EXPECT_EXIT(null_window().end_for_lost_display("Wayland connection to w-1 broken (Broken pipe)"),
              ::testing::ExitedWithCode(1),
              "^Wayland connection to w-1 broken \\(Broken pipe\\)\n$");
}

TEST_F(Display, ClosingFreesEverythingAndEndsAnOpenDrawing) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_display(8, 4, 32, ""), 1);
  testing::put_sprite(0, 1, 1, {0x010203});
  // This drawing gets no end_drawing(). close_display() has to end it, because a drawing still
  // aimed at the freed picture would let read_pixel() reach released memory; the -1 below shows
  // that no target is left.
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  start_mouse();
  poll_mouse();
  close_display();
  EXPECT_EQ(read_pixel(0, 0), -1);
  EXPECT_EQ(sprite_width(0), 0);
  EXPECT_EQ(screen_target().kind, Target::kNone);
  EXPECT_FALSE(null_window().open);
  EXPECT_EQ(present_frame(), 0);
  // The window system can be started and the display opened again.
  ASSERT_EQ(start_sprites(), 1);
  EXPECT_EQ(open_display(8, 4, 32, ""), 1);
  // start_mouse() is not repeated after reopening: the call made before the close still counts.
  poll_mouse();
  EXPECT_TRUE(null_window().mouse_grabbed) << "the first poll after reopening takes the mouse";
}

// The two failures end differently. Depth 24 is refused before anything is touched, so the old
// display goes on presenting. The 16x8 request passes those checks and fails in the window layer,
// when the old display is already given up.
TEST_F(Display, AFailedReopenLeavesNoDisplayOpen) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_display(8, 4, 32, ""), 1);
  EXPECT_EQ(open_display(8, 4, 24, ""), 0);
  EXPECT_EQ(present_frame(), 1) << "a refused request changes nothing";
  null_window().can_open = false;
  EXPECT_EQ(open_display(16, 8, 32, ""), 0);
  EXPECT_EQ(present_frame(), 0);
  EXPECT_EQ(screen_target().kind, Target::kNone);
}

// State is built up in several places first: a back buffer, a decoder, a sprite and a held key.
// The key is confirmed as 128 before the reset, since reading 0 afterwards would otherwise prove
// nothing.
TEST_F(Display, ResetForgetsEverythingAProcessBuildsUp) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_display(8, 4, 32, ""), 1);
  start_bmp_decoder();
  testing::put_sprite(0, 1, 1, {0x010203});
  null_window().keys[200] = true;
  poll_keyboard();
  ASSERT_EQ(key_held(200), 128);
  core::reset();
  EXPECT_FALSE(core::back_buffer_open());
  EXPECT_EQ(sprite_width(0), 0);
  EXPECT_EQ(key_held(200), 0);
  EXPECT_TRUE(core::CORE.decoders.empty());
  EXPECT_EQ(mouse_x(), 0);
}

// present_frame's pacing as the window layer's word sets it, on a clock of
// the test's own. Between presents the program works a varying while; a
// present that waits for the retrace returns at the display's next one. The
// display runs a little faster than the whole hertz the layer was told
// (60.24 Hz against 60), as real ones do: a clock pacing as well drifts
// against it, and drops a frame now and then.
class PacedByTheLayersWord : public Display {
 protected:
  using Clock = core::PaceClock;
  static constexpr Clock::duration kPeriod = std::chrono::microseconds(16667);
  static constexpr Clock::duration kRetrace = std::chrono::microseconds(16600);

  void SetUp() override {
    Display::SetUp();
    now_ = Clock::time_point{};
    sleeps_ = 0;
    core::CORE.pace_time = {[] { return now_; },
                            [](Clock::time_point until) {
                              ++sleeps_;
                              now_ = std::max(now_, until);
                            }};
    null_window().refresh_period = std::chrono::duration_cast<std::chrono::microseconds>(kPeriod);
    null_window().on_show = [](const Surface&) {
      if (!retrace_waits_) return now_ += std::chrono::microseconds(300), void();
      now_ = Clock::time_point{} + (now_.time_since_epoch() / kRetrace + 1) * kRetrace;
    };
  }
  // Presents `frames` pictures; returns the sleeps the core took and how
  // many retraces the frames took on the clock.
  std::pair<int, long> run(bool layer_says_it_waits, bool presents_wait, int frames) {
    null_window().presents_wait = layer_says_it_waits;
    retrace_waits_ = presents_wait;
    EXPECT_EQ(start_sprites(), 1);
    EXPECT_EQ(open_display(320, 240, 32, ""), 1);
    const Clock::time_point start = now_;
    const int work_ms[] = {6, 12, 9, 14, 3, 11};
    for (int i = 0; i < frames; ++i) {
      now_ += std::chrono::milliseconds(work_ms[i % 6]);
      EXPECT_EQ(present_frame(), 1);
    }
    return {sleeps_, static_cast<long>((now_ - start) / kRetrace)};
  }

  static Clock::time_point now_;
  static bool retrace_waits_;
  static int sleeps_;
};
PacedByTheLayersWord::Clock::time_point PacedByTheLayersWord::now_;
bool PacedByTheLayersWord::retrace_waits_ = false;
int PacedByTheLayersWord::sleeps_ = 0;

TEST_F(PacedByTheLayersWord, PresentsThatWaitForTheRetraceAreTheOnlyPace) {
  const auto [sleeps, retraces] = run(true, true, 120);
  EXPECT_EQ(sleeps, 0) << "a clock paced the loop as well";
  EXPECT_EQ(retraces, 120) << "frames dropped";
}

TEST_F(PacedByTheLayersWord, PresentsThatDoNotWaitArePacedByTheClock) {
  const auto [sleeps, retraces] = run(false, false, 120);
  EXPECT_EQ(sleeps, 119);  // from the end of the first present on
  EXPECT_GE(retraces, 118);
  EXPECT_LE(retraces, 120);
}

TEST_F(PacedByTheLayersWord, PresentsSaidToWaitThatReturnAtOnceGetTheClock) {
  const auto [sleeps, retraces] = run(true, false, 120);
  EXPECT_GE(sleeps, 110);
  EXPECT_GE(retraces, 110);
}

}  // namespace
}  // namespace plimko
