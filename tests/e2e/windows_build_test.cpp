// The Windows build under Wine shows what the Linux build shows, pixel for
// pixel, on the same screen: the start-up picture, the picture after a jump
// to the right (a walk of a known length) and after a mouse move. Runs only where
// scripts/test-windows points the tests at it (PLIMKO_E2E_WINDOWS).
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

  // A jump to the right: Right and Up pressed together, so that both are
  // down at the program's next poll, and released during the jump; the
  // picture after it is the same every time (no walk step before it).
  Image jumped() {
    xdotool({"keydown", "--delay", "0", "Right", "Up", "sleep", "0.1", "keyup", "--delay", "0",
             "Right", "Up"});
    std::this_thread::sleep_for(Millis(1500));  // the 64 frames of the jump
    return screen_when([](const Image&) { return true; }, "the jump's end");
  }
};

TEST_F(WindowsBuild, ShowsWhatTheLinuxBuildShowsPixelForPixel) {
  // Twice the picture's size: the scaling is compared too.
  server_ = std::make_unique<XServer>(2 * kPictureWidth, 2 * kPictureHeight, dir() / "xvfb.log");
  const auto numbers_show = [](const Image& p) { return cells_from(p, kNumberX[0]).size() == 3; };

  // The Windows build first: Wine's window gets the keyboard from a fresh
  // server (the pointer's), while the Linux build takes it itself.
  launch();
  const Image windows_start = screen_when(numbers_show, "the Windows build's start");
  const Image windows_jumped = jumped();
  ASSERT_NE(windows_jumped, windows_start) << "the jump did not move the character";
  move_mouse(80, 60);  // screen pixels: 40,30 in the picture
  const Image windows_moved =
      screen_when([](const Image& p) { return p.at(40, 30) == kCyan; }, "the dot at 40,30");
  end_program();

  launch({}, {PLIMKO_BINARY});
  EXPECT_TRUE(screen_when(numbers_show, "the Linux build's start") == windows_start)
      << "the start-up pictures differ";
  EXPECT_TRUE(jumped() == windows_jumped) << "the pictures after the jump differ";
  move_mouse(80, 60);
  EXPECT_TRUE(screen_when([](const Image& p) { return p.at(40, 30) == kCyan; },
                          "the dot at 40,30") == windows_moved)
      << "the pictures after the mouse move differ";
  end_program();
}

}  // namespace
}  // namespace e2e
