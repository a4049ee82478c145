// The demo while it is not in front: behind another client it sleeps, a
// click on it takes the focus back when nobody else will, and a stop from
// the terminal gives the pointer back for as long as it lasts.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "harness.h"
#include "program_on_x.h"
#include "x_pointer.h"

namespace e2e {
namespace {

// XSetInputFocus's special targets (X.h's PointerRoot and None).
constexpr unsigned long kPointerRoot = 1;
constexpr unsigned long kNoFocus = 0;

// User plus system time, in seconds (fields 14 and 15 of stat).
double cpu_seconds(pid_t pid) {
  const auto fields = proc_stat(pid);
  if (!fields || fields->size() < 13) return -1;
  return (std::stod((*fields)[11]) + std::stod((*fields)[12])) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Inactive : public ProgramOnX {
 protected:
  void TearDown() override {
    // A stopped child would not end on SIGTERM.
    if (program_ && program_->running()) ::kill(program_->pid(), SIGCONT);
    other_.reset();
    ProgramOnX::TearDown();
  }

  WindowInfo ours() {
    const auto window = server_->window_of(program_->pid());
    EXPECT_TRUE(window) << "no window of the program";
    return window.value_or(WindowInfo{});
  }

  // Another client's window, with the keyboard, over part of the screen.
  void focus_elsewhere() {
    Launch message;
    message.argv = {"xmessage", "-geometry", "100x50+210+180", "elsewhere"};
    message.env = {{"DISPLAY", server_->display()}};
    other_ = std::make_unique<Child>(message);
    std::optional<WindowInfo> theirs;
    ASSERT_TRUE(
        wait_until([&] { return (theirs = server_->window_of_class("Xmessage")).has_value(); },
                   Millis(10000)));
    server_->focus(ours().id);
    server_->focus(theirs->id);
    ASSERT_EQ(server_->focused_window(), theirs->id);
  }

  std::unique_ptr<Child> other_;
};

TEST_F(Inactive, BehindAnotherClientItSleepsAndComesBackWithTheFocus) {
  start();
  settled_numbers();
  focus_elsewhere();
  std::this_thread::sleep_for(Millis(300));  // the focus change reaches it
  const double before = cpu_seconds(program_->pid());
  std::this_thread::sleep_for(Millis(2000));
  const double used = cpu_seconds(program_->pid()) - before;
  ASSERT_GE(before, 0);
  // Spinning takes a whole core; sleeping on the window's events, a few
  // per cent at most. Generous, as the machine may be busy.
  EXPECT_LT(used, 0.2) << used << " s of CPU in 2 s while inactive";
  ASSERT_TRUE(program_->running());

  server_->focus(ours().id);
  move_mouse(40, 30);
  settled_dot(40, 30);
  click_and_expect_status_zero();
}

class FocusOnRoot : public Inactive, public ::testing::WithParamInterface<unsigned long> {};

TEST_P(FocusOnRoot, AClickTakesTheFocusBackAndIsNotTheProgramsClick) {
  start();
  settled_numbers();
  const WindowInfo window = ours();
  server_->focus(window.id);
  server_->focus(GetParam());
  ASSERT_NE(server_->focused_window(), window.id);
  std::this_thread::sleep_for(Millis(300));

  click(1);
  EXPECT_TRUE(wait_until([&] { return server_->focused_window() == window.id; }, Millis(3000)))
      << "the click on the window did not take the focus";
  EXPECT_FALSE(program_->wait_for_end(Millis(700))) << "a click while inactive ended it";
  ASSERT_TRUE(program_->running());

  // Active again: the mouse is the program's, and the next click ends it.
  move_mouse(40, 30);
  settled_dot(40, 30);
  click_and_expect_status_zero();
}

INSTANTIATE_TEST_SUITE_P(Targets, FocusOnRoot, ::testing::Values(kPointerRoot, kNoFocus),
                         [](const auto& info) {
                           return info.param == kPointerRoot ? "PointerRoot" : "None";
                         });

TEST_F(Inactive, StoppedFromTheTerminalItGivesThePointerBackUntilContinued) {
  start();
  settled_numbers();
  server_->focus(ours().id);
  move_mouse(10, 10);
  settled_dot(10, 10);
  ASSERT_TRUE(wait_until([&] { return !pointer_can_be_grabbed(server_->display()); }, Millis(3000)))
      << "the running program never held the pointer";

  ASSERT_EQ(::kill(program_->pid(), SIGTSTP), 0);
  ASSERT_TRUE(wait_until([&] { return stopped(program_->pid()); }, Millis(3000)))
      << "SIGTSTP did not stop it";
  EXPECT_TRUE(pointer_can_be_grabbed(server_->display())) << "stopped, holding the pointer";
  const auto hidden = server_->window_of(program_->pid());
  EXPECT_TRUE(!hidden || !hidden->viewable) << "stopped, its full-screen window still up";

  ASSERT_EQ(::kill(program_->pid(), SIGCONT), 0);
  ASSERT_TRUE(wait_until([&] { return !stopped(program_->pid()); }, Millis(3000)));
  EXPECT_TRUE(wait_until(
      [&] {
        const auto w = server_->window_of(program_->pid());
        return w && w->viewable;
      },
      Millis(3000)))
      << "the window did not come back";
  // It has the focus and the mouse again: motion moves the dot, a click ends it.
  EXPECT_TRUE(wait_until([&] { return !pointer_can_be_grabbed(server_->display()); }, Millis(3000)))
      << "the pointer was not taken again";
  move_mouse(30, 20);
  settled_dot(40, 30);
  click_and_expect_status_zero();
}

// Under a window manager the window is withdrawn while stopped, and the
// manager forgets its state: brought back with fg, it must ask for the
// whole screen again, not come back as a window among the manager's own.
TEST_F(Inactive, UnderAWindowManagerItTakesTheWholeScreenAgainAfterAStop) {
  server_ = std::make_unique<XServer>(2 * kPictureWidth, 2 * kPictureHeight, dir() / "xvfb.log");
  Launch wm;
  wm.argv = {"icewm"};
  wm.env = {{"DISPLAY", server_->display()}};
  other_ = std::make_unique<Child>(wm);
  // Its taskbar is up: the screen is no longer black everywhere.
  ASSERT_TRUE(wait_until(
      [&] {
        const Image screen = server_->screenshot();
        for (int y = 0; y < screen.height; ++y)
          for (int x = 0; x < screen.width; ++x)
            if (screen.at(x, y) != 0) return true;
        return false;
      },
      Millis(10000)))
      << "icewm (Debian package icewm) drew nothing";
  launch();
  // settled() takes only a screen that is the picture and black bands.
  ASSERT_GT(settled_numbers().width, 0) << "not full screen under the window manager";

  ASSERT_EQ(::kill(program_->pid(), SIGTSTP), 0);
  ASSERT_TRUE(wait_until([&] { return stopped(program_->pid()); }, Millis(3000)));
  ASSERT_EQ(::kill(program_->pid(), SIGCONT), 0);
  ASSERT_TRUE(wait_until([&] { return !stopped(program_->pid()); }, Millis(3000)));
  EXPECT_GT(settled_numbers().width, 0) << "not full screen again after fg";
  click_and_expect_status_zero();
}

}  // namespace
}  // namespace e2e
