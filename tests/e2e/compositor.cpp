/*
 * Runs a Wayland compositor as a child process inside a virtual X server and hands out the
 * environment that clients need to connect to it. The constructor does the work in order: it
 * prepares a private runtime directory, builds the command line for the chosen compositor,
 * launches it and polls until its socket exists. The log file does double duty, as the text shown
 * on failure and as the source of the Xwayland display number. Both client environments rest on
 * the socket name and runtime directory fixed at construction, so they are useful only once
 * started() is true.
 */
#include "compositor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

namespace e2e {

const char* compositor_name(Compositor compositor) {
  switch (compositor) {
    case Compositor::kWeston:
      return "weston";
    case Compositor::kMutter:
      return "mutter";
    case Compositor::kKwin:
      return "kwin";
  }
  return "?";
}

std::string output_name(const Output& output) {
  return std::string(compositor_name(output.compositor)) + "At" + std::to_string(output.percent);
}

// Multiplies before dividing, so fractional scales work in whole numbers; the result is rounded
// towards zero, e.g. 3 logical pixels at 125 percent give 375 / 100 = 3.
int physical(const Output& output, int logical) {
  return logical * output.percent / 100;
}

NestedCompositor::NestedCompositor(const Output& output, const XServer& server,
                                   const std::filesystem::path& dir)
    : runtime_(dir / "runtime"), log_(dir / "compositor.log"), socket_("plimko-e2e") {
  // Creates one level only, so `dir` must already exist. The mode is then narrowed to the owner,
  // as XDG_RUNTIME_DIR requires.
  std::filesystem::create_directory(runtime_);
  ::chmod(runtime_.c_str(), 0700);
  Launch launch;
  launch.cwd = dir;
  launch.env = {{"DISPLAY", server.display()},
                {"XDG_RUNTIME_DIR", runtime_.string()},
                {"WAYLAND_DISPLAY", std::nullopt}};
  // Both streams go to one file, so read_log() finds a message whichever stream it was written to.
  launch.out = log_;
  launch.err = log_;
  // "2", "1.25": as the compositors take it.
  char scale_text[16];
  std::snprintf(scale_text, sizeof scale_text, "%g", output.percent / 100.0);
  const std::string scale = scale_text;
  // The inverse of physical(), split among the outputs: a 1280 pixel wide screen at 200 percent
  // with two outputs gives 1280 * 100 / 200 / 2 = 320.
  const int logical_width = server.width() * 100 / output.percent / output.outputs;
  const int logical_height = server.height() * 100 / output.percent;
  switch (output.compositor) {
    case Compositor::kWeston:
      // --width and --height are the output's logical size.
      launch.argv = {"weston",
                     "--backend=x11-backend.so",
                     "--use-pixman",
                     "--width=" + std::to_string(logical_width),
                     "--height=" + std::to_string(logical_height),
                     "--scale=" + scale,
                     "--socket=" + socket_,
                     "--idle-time=0",
                     "--no-config"};
      if (output.xwayland) launch.argv.push_back("--xwayland");
      if (output.outputs > 1)
        launch.argv.push_back("--output-count=" + std::to_string(output.outputs));
      break;
    case Compositor::kMutter:
      // Its own session bus; the dummy monitor is given in physical pixels.
      launch.argv = {"dbus-run-session",
                     "--",
                     "mutter",
                     "--nested",
                     "--wayland",
                     "--no-x11",
                     "--wayland-display=" + socket_};
      launch.env.push_back({"MUTTER_DEBUG_DUMMY_MODE_SPECS", std::to_string(server.width()) + "x" +
                                                                 std::to_string(server.height())});
      launch.env.push_back({"MUTTER_DEBUG_DUMMY_MONITOR_SCALES", scale});
      // GNOME's settings as they come, not the user's (experimental
      // features, say).
      launch.env.push_back({"GSETTINGS_BACKEND", "memory"});
      break;
    case Compositor::kKwin: {
      // A copy without the file capability Debian gives it, which a
      // sandbox may refuse to start; it must still be called kwin_wayland.
      const std::filesystem::path copy = dir / "kwin" / "kwin_wayland";
      std::filesystem::create_directories(copy.parent_path());
      std::filesystem::copy_file("/usr/bin/kwin_wayland", copy,
                                 std::filesystem::copy_options::overwrite_existing);
      launch.argv = {copy.string(),
                     "--x11-display",
                     server.display(),
                     "--width",
                     std::to_string(logical_width),
                     "--height",
                     std::to_string(logical_height),
                     "--scale",
                     scale,
                     "--socket",
                     socket_,
                     "--no-lockscreen",
                     "--no-global-shortcuts"};
      break;
    }
  }
  process_ = std::make_unique<Child>(launch);
  // With no socket yet, the predicate holds as soon as the process has died, which ends the wait
  // early instead of using up the 20 seconds.
  started_ = wait_until(
      [&] {
        if (!std::filesystem::exists(runtime_ / socket_)) return !process_->running();
        if (!output.xwayland) return true;
        // Xwayland starts at the first X client; its display is known at once.
        const std::string said = "xserver listening on display ";
        const std::string text = read_log();
        const auto at = text.find(said);
        if (at == std::string::npos) return false;
        // The search starts one past the colon that opens the display name, so ":12" followed by a
        // newline yields ":12".
        const auto end = text.find_first_not_of("0123456789", at + said.size() + 1);
        if (end == std::string::npos) return false;  // the line not yet whole
        xwayland_display_ = text.substr(at + said.size(), end - at - said.size());
        return true;
      },
      Millis(20000));
  // Tells a real start from the early end of the wait, which also reports success when the process
  // has exited.
  started_ = started_ && process_->running();
  // The outputs' windows all open at the screen's corner: laid side by side
  // as the outputs are.
  for (int i = 1; started_ && i < output.outputs; ++i) {
    const std::string x = std::to_string(i * server.width() / output.outputs);
    const std::string name = "Weston Compositor - screen" + std::to_string(i);
    started_ = run_tool({"sh", "-c",
                         "xdotool windowmove $(xwininfo -root -tree | awk '/\"" + name +
                             "\"/ {print $1}') " + x + " 0"},
                        server.display()) == 0;
  }
  // A constructor has no result to return, so the failure is recorded without stopping the test,
  // and callers need to check started().
  if (!started_)
    ADD_FAILURE() << compositor_name(output.compositor) << " did not start:\n" << read_log();
}

NestedCompositor::~NestedCompositor() {
  if (process_) process_->stop();
}

std::string NestedCompositor::read_log() const {
  return read_text(log_);
}

NestedCompositor::Env NestedCompositor::native_client() const {
  return {{"DISPLAY", std::nullopt},
          {"SDL_VIDEODRIVER", "wayland"},
          {"WAYLAND_DISPLAY", socket_},
          {"XDG_RUNTIME_DIR", runtime_.string()}};
}

// Without an Xwayland server xwayland_display_ stays empty, and DISPLAY is then unset just as in
// native_client().
NestedCompositor::Env NestedCompositor::session_client() const {
  return {{"DISPLAY", xwayland_display_},
          {"SDL_VIDEODRIVER", std::nullopt},
          {"WAYLAND_DISPLAY", socket_},
          {"XDG_RUNTIME_DIR", runtime_.string()}};
}

}  // namespace e2e
