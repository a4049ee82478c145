// A test fixture for runs of the real program that only need to start it in
// a directory of prepared files, watch its picture, move the mouse and click.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness.h"
#include "scene.h"

namespace e2e {

// ASAN_OPTIONS for a program whose leaks cannot be checked in sanitized
// builds: where it draws through Mesa (a 30-bit screen, Wayland), Mesa's
// driver keeps allocations until exit and is unloaded by then, so no
// suppression can name them. The same program's leaks are checked in every
// other run. Also lets a preloaded library come before ASan's runtime.
inline std::string asan_options_without_leak_checks() {
  const char* now = std::getenv("ASAN_OPTIONS");
  return std::string(now && *now ? std::string(now) + ":" : "") +
         "verify_asan_link_order=0:detect_leaks=0";
}

// ASAN_OPTIONS for a program with a library preloaded (LD_PRELOAD), which
// then comes before ASan's runtime in sanitized builds.
inline std::string asan_options_with_preload() {
  const char* now = std::getenv("ASAN_OPTIONS");
  return std::string(now && *now ? std::string(now) + ":" : "") + "verify_asan_link_order=0";
}

class ProgramOnX : public ::testing::Test {
 protected:
  using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

  const std::filesystem::path& dir() const { return dir_.path(); }

  // Starts an X server with a screen of the given size and colour depth and
  // the program in dir(), with extra environment.
  void start(const Env& env = {}, int width = kPictureWidth, int height = kPictureHeight,
             int depth = 24) {
    server_ = std::make_unique<XServer>(width, height, dir() / "xvfb.log", depth);
    launch(env);
  }

  // Starts the program (or another command) in dir() on the server that runs.
  void launch(const Env& env = {}, const std::vector<std::string>& argv = program_command()) {
    Launch how;
    how.argv = argv;
    how.cwd = dir();
    how.env = {{"DISPLAY", server_->display()},
               {"WAYLAND_DISPLAY", std::nullopt},
               {"SDL_VIDEODRIVER", std::nullopt}};
    how.env.insert(how.env.end(), env.begin(), env.end());
    how.out = dir() / "stdout.txt";
    how.err = dir() / "stderr.txt";
    program_ = std::make_unique<Child>(how);
  }

  void TearDown() override {
    if (HasFailure() && last_screen_.width) {
      const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string(test->test_suite_name()) + "." + test->name();
      std::replace(name.begin(), name.end(), '/', '_');
      const std::string path = "/tmp/plimko-e2e-" + name + ".bmp";
      write_bmp(path, last_screen_);
      std::cerr << "last screen looked at saved to " << path << "\n";
    }
    if (HasFailure() && program_)
      std::cerr << "program's stderr:\n" << read_text(dir() / "stderr.txt") << "\n";
    program_.reset();
    server_.reset();
  }

  // The picture once it shows what is wanted and stays the same for a few
  // frames; a failure (and an empty picture) if it never does or the
  // program ends first.
  Image settled(const std::function<bool(const Image&)>& shows, const std::string& what) {
    Image seen;
    std::string problems;
    bool ended = false;
    const bool ok = wait_until(
        [&] {
          if (!program_->running()) return ended = true;
          Image first;
          last_screen_ = server_->screenshot();
          problems = extract_picture(last_screen_, first);
          if (!problems.empty() || !shows(first)) return false;
          std::this_thread::sleep_for(Millis(80));
          last_screen_ = server_->screenshot();
          problems = extract_picture(last_screen_, seen);
          return problems.empty() && seen == first;
        },
        Millis(15000));
    if (ended) {
      ADD_FAILURE() << "the program ended (" << program_->wait_for_end(Millis(0))->describe()
                    << ") while waiting for " << what;
    } else if (!ok) {
      ADD_FAILURE() << "the screen never settled on " << what << "; " << problems;
    }
    return ok && !ended ? seen : Image();
  }

  // The numbers along the top, drawn whatever the images: the loop runs.
  Image settled_numbers() {
    return settled([](const Image& p) { return cells_from(p, kNumberX[0]).size() == 3; },
                   "the numbers");
  }

  Image settled_dot(int x, int y) {
    return settled([&](const Image& p) { return p.at(x, y) == kCyan; },
                   "the dot at " + std::to_string(x) + "," + std::to_string(y));
  }

  void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(run_tool(argv, server_->display()), 0) << "xdotool " << args.front();
  }

  void move_mouse(int dx, int dy) {
    xdotool({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
  }

  // Held for several frames, as a person's click is.
  void click(int button) {
    const std::string b = std::to_string(button);
    xdotool({"mousedown", b, "sleep", "0.15", "mouseup", b});
  }

  void expect_ends_with_status_zero() {
    const auto ending = program_->wait_for_end(Millis(5000));
    ASSERT_TRUE(ending) << "still running after the click";
    EXPECT_TRUE(ending->exited && ending->code == 0) << ending->describe();
  }

  void click_and_expect_status_zero() {
    click(1);
    expect_ends_with_status_zero();
  }

  std::string program_stderr() const { return read_text(dir() / "stderr.txt"); }

  TempDir dir_;
  std::unique_ptr<XServer> server_;
  std::unique_ptr<Child> program_;
  Image last_screen_;  // kept for a failure's evidence
};

}  // namespace e2e
