// Ctrl+C and SIGTERM end the program at once: the window ignores close
// requests, so these must not be turned into one.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

class PlimkoSignals : public ::testing::TestWithParam<int> {};

TEST_P(PlimkoSignals, EndTheProgramAtOnce) {
  // A GUI-subsystem program under Wine has no console: Ctrl+C from the
  // terminal is not passed on to it as a console event (SIGTERM still ends
  // Wine's process).
  if (program_is_windows() && GetParam() == SIGINT)
    GTEST_SKIP() << "no console for Ctrl+C to reach under Wine";
  TempDir dir;
  XServer server(320, 240, dir.path() / "xvfb.log");
  Launch launch;
  launch.argv = program_command();
  launch.cwd = dir.path();
  launch.env = {{"DISPLAY", server.display()}};
  Child program(launch);
  ASSERT_TRUE(
      wait_until([&] { return server.window_of(program.pid()).has_value(); }, Millis(10000)));
  ::kill(program.pid(), GetParam());
  const std::optional<Ending> ending = program.wait_for_end(Millis(3000));
  ASSERT_TRUE(ending.has_value()) << "still running after the signal";
  EXPECT_FALSE(ending->exited) << ending->describe();
  EXPECT_EQ(ending->code, GetParam());
}

// The display going away (the X server killed, the session ended) must end
// the program with a line saying so and a failure status, not leave it
// hanging or spinning with nobody to click it away.
TEST(PlimkoDisplayGone, EndsTheProgramWithALineAndAFailureStatus) {
  TempDir dir;
  auto server = std::make_unique<XServer>(320, 240, dir.path() / "xvfb.log");
  Launch launch;
  launch.argv = program_command();
  launch.cwd = dir.path();
  launch.env = {{"DISPLAY", server->display()},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"SDL_VIDEODRIVER", std::nullopt}};
  launch.err = dir.path() / "stderr.txt";
  Child program(launch);
  ASSERT_TRUE(
      wait_until([&] { return server->window_of(program.pid()).has_value(); }, Millis(10000)));
  server.reset();  // kills the X server
  const std::optional<Ending> ending = program.wait_for_end(Millis(5000));
  ASSERT_TRUE(ending.has_value()) << "still running with no display";
  EXPECT_TRUE(ending->exited) << ending->describe();
  EXPECT_NE(ending->code, 0);
  std::ifstream err(dir.path() / "stderr.txt");
  const std::string said((std::istreambuf_iterator<char>(err)), {});
  EXPECT_NE(said.find('\n'), std::string::npos) << "nothing said on stderr";
}

INSTANTIATE_TEST_SUITE_P(Signals, PlimkoSignals, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Int" : "Term"; });

}  // namespace
}  // namespace e2e
