// The library leaves its host alone: a program that uses SDL's timer and
// event queue itself keeps both through the library's display opening and
// closing.
#include <gtest/gtest.h>

#include "harness.h"
#include "program_on_x.h"

namespace e2e {
namespace {

class HostProgram : public ProgramOnX {
 protected:
  void SetUp() override {
    if (program_is_windows()) GTEST_SKIP() << "the host program is a Linux one";
  }
  // Runs the host program on the given X display (and no other).
  std::string run_host(const std::string& display) {
    Launch how;
    how.argv = {PLIMKO_SDL_HOST};
    how.cwd = dir();
    how.env = {
        {"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    how.out = dir() / "stdout.txt";
    how.err = dir() / "stderr.txt";
    program_ = std::make_unique<Child>(how);
    const auto ending = program_->wait_for_end(Millis(20000));
    EXPECT_TRUE(ending && ending->exited && ending->code == 0)
        << (ending ? ending->describe() : "still running") << ": "
        << read_text(dir() / "stdout.txt");
    return read_text(dir() / "stdout.txt");
  }
};

TEST_F(HostProgram, KeepsItsSdlThroughTheDisplay) {
  server_ = std::make_unique<XServer>(kPictureWidth, kPictureHeight, dir() / "xvfb.log");
  EXPECT_EQ(run_host(server_->display()), "");
}

}  // namespace
}  // namespace e2e
