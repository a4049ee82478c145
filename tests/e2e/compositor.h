// Wayland compositors for the end-to-end tests, each nested in a virtual X
// server whose screen is its output at the output's physical size: the root
// window is what a user's monitor would show, and xdotool's input reaches
// the compositor's seat through its window.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace e2e {

enum class Compositor {
  kWeston,  // its x11 backend, its desktop shell, pixman
  kMutter,  // GNOME's, --nested, with a dummy monitor
  kKwin,    // KDE's, its x11 windowed backend
};

const char* compositor_name(Compositor compositor);

// What a compositor's output is: `percent` / 100 physical pixels per
// logical one (whole numbers only on weston and mutter).
struct Output {
  Compositor compositor = Compositor::kWeston;
  int percent = 100;
  // Weston only: an Xwayland server as well, as a desktop session has.
  bool xwayland = false;
  // Weston only: outputs side by side, left to right, splitting the X
  // screen's width, each its own window of the X server.
  int outputs = 1;
};

// A test's name for the output: "westonAt200", "kwinAt125".
std::string output_name(const Output& output);

// A length of logical pixels in the output's physical ones.
int physical(const Output& output, int logical);

class NestedCompositor {
 public:
  using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

  // Starts the compositor in `server`'s screen, its files in `dir`. A
  // failure, with the compositor's log, if it does not come up.
  NestedCompositor(const Output& output, const XServer& server, const std::filesystem::path& dir);
  ~NestedCompositor();
  NestedCompositor(const NestedCompositor&) = delete;
  NestedCompositor& operator=(const NestedCompositor&) = delete;

  bool started() const { return started_; }
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  void stop() { process_->stop(); }
  // What its log says so far.
  std::string read_log() const;

  // A client of the compositor only: WAYLAND_DISPLAY and XDG_RUNTIME_DIR,
  // SDL_VIDEODRIVER=wayland, no DISPLAY.
  Env native_client() const;
  // A client with what a desktop session gives: WAYLAND_DISPLAY and the
  // compositor's Xwayland as DISPLAY, no SDL_VIDEODRIVER. Needs xwayland.
  Env session_client() const;

 private:
  std::filesystem::path runtime_;
  std::filesystem::path log_;
  std::string socket_;
  std::optional<std::string> xwayland_display_;
  std::unique_ptr<Child> process_;
  bool started_ = false;
};

}  // namespace e2e
