// The desktop changing size under the program (xrandr, with no window
// manager to refit windows): the picture is fitted to the new size, and
// frames after that still follow the state.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "program_on_x.h"

namespace e2e {
namespace {

class DesktopSize : public ProgramOnX {
 protected:
  void xrandr(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xrandr"};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(run_tool(argv, server_->display()), 0) << "xrandr " << args.front();
  }
};

TEST_F(DesktopSize, ShrinkingTheScreenFitsThePictureToItsNewSize) {
  write_bmp(dir() / "plimko1.png", test_sheet());
  write_bmp(dir() / "plimko pic.png", test_background());
  start({}, 1280, 1024);
  const Image first = settled_numbers();
  ASSERT_EQ(first.width, kPictureWidth);

  // Xvfb starts with one 1280x1024 mode; a 640x480 one is added and taken.
  xrandr({"--newmode", "640x480_60", "25.175", "640", "656", "752", "800", "480", "490", "492",
          "525"});
  xrandr({"--addmode", "screen", "640x480_60"});
  xrandr({"--output", "screen", "--mode", "640x480_60"});
  ASSERT_FALSE(HasFailure());

  // The whole picture at scale 2 on the new screen, black nowhere else
  // (extract_picture checks the letterbox), and the same picture as before.
  const Image fitted =
      settled([&](const Image& p) { return p == first; }, "the picture fitted to 640x480");
  ASSERT_EQ(last_screen_.width, 640);
  ASSERT_EQ(last_screen_.height, 480);
  const auto window = server_->window_of(program_->pid());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->width, 640);
  EXPECT_EQ(window->height, 480);

  // Frames after the change follow the state: walking changes the screen.
  xdotool({"keydown", "Right"});
  std::this_thread::sleep_for(Millis(500));
  xdotool({"keyup", "Right"});
  const Image walked =
      settled([&](const Image& p) { return !(p == fitted); }, "the picture after walking");
  ASSERT_EQ(walked.width, kPictureWidth);
  click_and_expect_status_zero();
  EXPECT_EQ(program_stderr(), "");
}

}  // namespace
}  // namespace e2e
