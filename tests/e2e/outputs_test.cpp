// The demo on Wayland outputs, each compositor nested in a virtual X server
// of the output's physical size. Scaled to 100, 200 and 300 %, every picture
// pixel must be a uniform block of physical pixels, the largest whole number
// of them that fits, natively and with a desktop session's environment.
// With two outputs, full screen is on the one the pointer is on.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "compositor.h"
#include "program_on_x.h"

namespace e2e {
namespace {

// The output's logical size: 2.5 pictures wide, so that fitting the picture
// to logical pixels (2, then scaled up) and to physical ones (5 at 200 %, 7
// at 300 %) differ.
constexpr int kLogicalWidth = 800;
constexpr int kLogicalHeight = 600;

std::string name_of(const ::testing::TestParamInfo<Output>& info) {
  return output_name(info.param) + (info.param.xwayland ? "WithXwayland" : "");
}

// The program on a compositor nested in an X server of its own; the
// compositor's log shown with a failure.
class OnCompositor : public ProgramOnX {
 protected:
  void start_compositor(const Output& output, int width, int height) {
    server_ = std::make_unique<XServer>(width, height, dir() / "xvfb.log");
    compositor_ = std::make_unique<NestedCompositor>(output, *server_, dir());
  }

  void launch_client(Env env, std::vector<std::string> argv = program_command()) {
    Launch launch;
    launch.argv = std::move(argv);
    launch.cwd = dir();
    launch.env = std::move(env);
    // Mesa's allocations, as in every Wayland run (program_on_x.h).
    launch.env.push_back({"ASAN_OPTIONS", asan_options_without_leak_checks()});
    launch.out = dir() / "stdout.txt";
    launch.err = dir() / "stderr.txt";
    program_ = std::make_unique<Child>(launch);
  }

  std::unique_ptr<NestedCompositor> compositor_;
};

class OnScaledOutput : public OnCompositor, public ::testing::WithParamInterface<Output> {
 protected:
  void start_demo(bool session_environment) {
    write_bmp(dir() / "plimko1.png", sheet_);
    write_bmp(dir() / "plimko pic.png", background_);
    start_compositor(GetParam(), physical(GetParam(), kLogicalWidth),
                     physical(GetParam(), kLogicalHeight));
    if (!compositor_->started()) return;
    launch_client(session_environment ? compositor_->session_client()
                                      : compositor_->native_client());
  }

  // The picture is exact on the screen (settled() checks every block and
  // the black around it) and shows the scene; then a click ends it.
  void expect_exact_picture_and_clean_end() {
    const Image picture = settled_numbers();
    ASSERT_EQ(picture.width, kPictureWidth)
        << "at a scale of " << placement_on(server_->width(), server_->height()).scale;
    // The numbers, and the dot wherever the compositor's first motion put it.
    EXPECT_EQ(differences(picture, scene_picture(&background_, &sheet_),
                          [&](int x, int y) {
                            return (y >= kNumberY && y < kNumberY + kCellHeight) ||
                                   picture.at(x, y) == kCyan;
                          }),
              "");
    click_and_expect_status_zero();
    EXPECT_EQ(program_stderr(), "");
  }

  void TearDown() override {
    if (HasFailure() && compositor_)
      std::cerr << "the compositor's log:\n" << compositor_->read_log() << "\n";
    program_.reset();
    compositor_.reset();
    ProgramOnX::TearDown();
  }

  Image background_ = test_background();
  Image sheet_ = test_sheet();
};

TEST_P(OnScaledOutput, ThePictureIsExactInPhysicalPixels) {
  start_demo(false);
  ASSERT_FALSE(HasFailure());
  expect_exact_picture_and_clean_end();
}

INSTANTIATE_TEST_SUITE_P(
    Natively, OnScaledOutput,
    ::testing::Values(Output{Compositor::kWeston, 100}, Output{Compositor::kWeston, 200},
                      Output{Compositor::kWeston, 300}, Output{Compositor::kMutter, 200},
                      Output{Compositor::kMutter, 300}, Output{Compositor::kKwin, 200}),
    name_of);

// KWin offers wp_fractional_scale_v1 with wp_viewporter: SDL draws at the
// output's physical size and the compositor maps it one to one, so the
// picture is exact at 125, 150 and 175 % too.
INSTANTIATE_TEST_SUITE_P(Fractionally, OnScaledOutput,
                         ::testing::Values(Output{Compositor::kKwin, 125},
                                           Output{Compositor::kKwin, 150},
                                           Output{Compositor::kKwin, 175}),
                         name_of);

// WAYLAND_DISPLAY and an Xwayland DISPLAY, no SDL_VIDEODRIVER: the program
// takes native Wayland, where X's pixels would be stretched.
class InADesktopSession : public OnScaledOutput {};

TEST_P(InADesktopSession, ThePictureIsExactInPhysicalPixels) {
  start_demo(true);
  ASSERT_FALSE(HasFailure());
  expect_exact_picture_and_clean_end();
}

INSTANTIATE_TEST_SUITE_P(Weston, InADesktopSession,
                         ::testing::Values(Output{Compositor::kWeston, 200, true}), name_of);

// What the X path does, on GNOME's native Wayland path at 200 %.
class OnGnome : public OnScaledOutput {
 protected:
  void SetUp() override {
    start_demo(false);
    ASSERT_FALSE(HasFailure());
    start_ = settled_numbers();
    ASSERT_EQ(start_.width, kPictureWidth);
  }
  Image start_;
};

// Alt+F4 is GNOME's close request: ignored, as the window manager's is on X.
TEST_P(OnGnome, CloseRequestsAreIgnored) {
  xdotool({"key", "alt+F4"});
  std::this_thread::sleep_for(Millis(500));
  ASSERT_TRUE(program_->running()) << program_->wait_for_end(Millis(0))->describe();
  EXPECT_EQ(settled_numbers().width, kPictureWidth);
  click_and_expect_status_zero();
}

// SIGTERM ends it at once, as on X.
TEST_P(OnGnome, SignalsEndItAtOnce) {
  ::kill(program_->pid(), SIGTERM);
  const auto ending = program_->wait_for_end(Millis(3000));
  ASSERT_TRUE(ending) << "still running after SIGTERM";
  EXPECT_FALSE(ending->exited) << ending->describe();
  EXPECT_EQ(ending->code, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Mutter, OnGnome, ::testing::Values(Output{Compositor::kMutter, 200}),
                         name_of);

// On weston, which draws no title bars, an ordinary window gets its own from
// libdecor (its surfaces are subsurfaces of the window's), and the
// full-screen demo, which needs none, does not load it.
class OnWestonsDesktop : public OnCompositor {};

TEST_F(OnWestonsDesktop, OnlyTheOrdinaryWindowIsDecorated) {
  start_compositor(Output{Compositor::kWeston, 100}, 1240, 640);
  ASSERT_TRUE(compositor_->started());
  Env env = compositor_->native_client();
  env.push_back({"WAYLAND_DEBUG", "client"});  // the requests, on stderr
  launch_client(env);
  ASSERT_EQ(settled_numbers().width, kPictureWidth);
  program_->stop();
  EXPECT_EQ(program_stderr().find("get_subsurface"), std::string::npos)
      << "the full-screen demo made decorations";

  write_bmp(dir() / "sheet.bmp", test_sheet());
  launch_client(env, {PLIMKO_SHEET_VIEWER_BINARY, "sheet.bmp"});
  EXPECT_TRUE(wait_until(
      [&] { return program_stderr().find("get_subsurface") != std::string::npos; }, Millis(10000)))
      << "the viewer's window has no title bar";
}

// Two outputs of 800x600 side by side; the parameter is the one the pointer
// is on when the demo starts.
class OnTwoOutputs : public OnCompositor, public ::testing::WithParamInterface<int> {
 protected:
  static constexpr int kOutputWidth = 800;

  static Image part(const Image& screen, int left, int width) {
    Image cut(width, screen.height);
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < width; ++x) cut.at(x, y) = screen.at(left + x, y);
    return cut;
  }
};

TEST_P(OnTwoOutputs, FullScreenIsOnThePointersOutput) {
  const int chosen = GetParam();
  start_compositor(Output{Compositor::kWeston, 100, false, 2}, 2 * kOutputWidth, 600);
  ASSERT_TRUE(compositor_->started());
  xdotool({"mousemove", std::to_string(chosen * kOutputWidth + kOutputWidth / 2), "300"});
  launch_client(compositor_->native_client());

  std::string problems = "no picture";
  Image picture;
  const bool shown = wait_until(
      [&] {
        last_screen_ = server_->screenshot();
        problems =
            extract_picture(part(last_screen_, chosen * kOutputWidth, kOutputWidth), picture);
        return problems.empty() && cells_from(picture, kNumberX[0]).size() == 3;
      },
      Millis(15000));
  EXPECT_TRUE(shown) << "not on output " << chosen << ": " << problems;
  Image other;
  EXPECT_NE(extract_picture(part(last_screen_, (1 - chosen) * kOutputWidth, kOutputWidth), other),
            "")
      << "the picture on both outputs";
  ::kill(program_->pid(), SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Weston, OnTwoOutputs, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param ? "PointerOnTheRight" : "PointerOnTheLeft";
                         });

}  // namespace
}  // namespace e2e
