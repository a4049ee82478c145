// The Windows build under Wine shows what the Linux build shows, pixel for
// pixel, on the same screen: the start-up picture, the picture after a walk
// and after a mouse move. Runs only where scripts/test-windows points the
// tests at it (PLIMKO_E2E_WINDOWS=1).
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "program_on_x.h"
#include "scene.h"

namespace e2e {
namespace {

class WindowsBuild : public ProgramOnX {
 protected:
  void SetUp() override {
    if (!program_is_windows())
      GTEST_SKIP() << "the Windows build is tested by scripts/test-windows";
    write_bmp(dir() / "plimko1.png", test_sheet());
    write_bmp(dir() / "plimko pic.png", test_background());
  }

  // The whole screen once the picture has settled on what is wanted.
  Image screen_when(const std::function<bool(const Image&)>& shows, const std::string& what) {
    settled(shows, what);
    return last_screen_;
  }

  void end_program() {
    click(1);
    expect_ends_with_status_zero();
  }

  // Short presses of Right, each seen by at most one frame (a step of one
  // pixel) or by none, until the screen is the wanted one: the picture after
  // a walk depends only on the number of steps.
  bool step_right_until(const Image& wanted) {
    for (int press = 0; press < 150; ++press) {
      // Shorter than a frame, but long enough for SDL to see the key held
      // between two event pumps.
      xdotool({"keydown", "Right", "sleep", "0.012", "keyup", "Right"});
      std::this_thread::sleep_for(Millis(40));
      if (server_->screenshot() == wanted) return true;
    }
    return false;
  }
};

TEST_F(WindowsBuild, ShowsWhatTheLinuxBuildShowsPixelForPixel) {
  // Twice the picture's size: the scaling is compared too.
  server_ = std::make_unique<XServer>(2 * kPictureWidth, 2 * kPictureHeight, dir() / "xvfb.log");
  const auto numbers_show = [](const Image& p) { return cells_from(p, kNumberX[0]).size() == 3; };

  launch({}, {PLIMKO_BINARY});
  const Image linux_start = screen_when(numbers_show, "the Linux build's start");
  xdotool({"keydown", "Right"});
  std::this_thread::sleep_for(Millis(300));
  xdotool({"keyup", "Right"});
  const Image linux_walked = screen_when([](const Image&) { return true; }, "the walk's end");
  ASSERT_NE(linux_walked, linux_start) << "the walk did not move the character";
  move_mouse(80, 60);  // screen pixels: 40,30 in the picture
  const Image linux_moved =
      screen_when([](const Image& p) { return p.at(40, 30) == kCyan; }, "the dot at 40,30");
  end_program();

  launch();  // the Windows build
  const Image windows_start = screen_when(numbers_show, "the Windows build's start");
  EXPECT_TRUE(windows_start == linux_start) << "the start-up pictures differ";
  EXPECT_TRUE(step_right_until(linux_walked)) << "never the Linux build's picture after its walk";
  move_mouse(80, 60);  // screen pixels: 40,30 in the picture
  const Image windows_moved =
      screen_when([](const Image& p) { return p.at(40, 30) == kCyan; }, "the dot at 40,30");
  EXPECT_TRUE(windows_moved == linux_moved) << "the pictures after the mouse move differ";
  end_program();
}

}  // namespace
}  // namespace e2e
