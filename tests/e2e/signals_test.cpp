// Ctrl+C and SIGTERM end the program at once: the window ignores close
// requests, so these must not be turned into one.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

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
  // Wine turns a SIGINT sent to the process itself into nothing a GUI
  // program sees (SIGTERM still ends it); Ctrl+C typed in its terminal is
  // tested below.
  if (program_is_windows() && GetParam() == SIGINT)
    GTEST_SKIP() << "Wine passes on Ctrl+C only from a terminal";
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

// Ctrl+C typed in the terminal the program was started from: the signal
// on Linux; on Windows (under Wine, a terminal is a console) the console's
// Ctrl+C event, which a GUI program only gets by sharing its starter's
// console, and which ends it with STATUS_CONTROL_C_EXIT.
TEST(PlimkoTerminal, CtrlCEndsTheProgramAtOnce) {
  TempDir dir;
  XServer server(320, 240, dir.path() / "xvfb.log");
  const std::vector<std::string> words = program_command();
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.path().c_str()) == 0) {
      setenv("DISPLAY", server.display().c_str(), 1);
      execvp(argv[0], argv.data());
    }
    _exit(127);
  }
  // The terminal's session is the program's own: ending it ends them all.
  const auto end_session = [&] {
    ::kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(terminal);
  };
  if (!wait_until([&] { return server.window_of(pid).has_value(); }, Millis(10000))) {
    end_session();
    FAIL() << "no window";
  }
  ASSERT_EQ(write(terminal, "\x03", 1), 1);
  int status = 0;
  const bool ended =
      wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, Millis(3000));
  if (!ended) {
    end_session();
    FAIL() << "still running after Ctrl+C";
  }
  close(terminal);
  if (program_is_windows()) {
    // STATUS_CONTROL_C_EXIT (0xC000013A), of which a Unix parent sees the
    // low byte.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0x3A) << "status " << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  }
}

// The display going away (the X server killed, the session ended) must end
// the program with a line saying so and a failure status, not leave it
// hanging or spinning with nobody to click it away. Natively that is the
// platform's one line and status 1, not Xlib's own message; under Wine it
// is Wine's to say.
TEST(PlimkoDisplayGone, EndsTheProgramWithALineAndAFailureStatus) {
  TempDir dir;
  auto server = std::make_unique<XServer>(320, 240, dir.path() / "xvfb.log");
  const std::string display = server->display();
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
  if (!program_is_windows()) {
    EXPECT_EQ(ending->code, 1) << ending->describe();
    EXPECT_EQ(said, "X connection to " + display + " broken\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, PlimkoSignals, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Int" : "Term"; });

}  // namespace
}  // namespace e2e
