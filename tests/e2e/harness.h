// Running real processes on a virtual X server: Xvfb, the program, xdotool,
// screenshots and waits. Xlib stays inside harness.cpp because its macros
// (None, Bool, Status...) clash with other headers.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

using Millis = std::chrono::milliseconds;

// Pixels as 0x00RRGGBB, row by row from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Image() = default;
  Image(int w, int h, uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Outside the image (the empty one a failed wait returns, say) it throws,
  // which fails the test instead of ending the whole test program.
  uint32_t at(int x, int y) const { return pixels[index(x, y)]; }
  uint32_t& at(int x, int y) { return pixels[index(x, y)]; }
  bool operator==(const Image&) const = default;

 private:
  size_t index(int x, int y) const {
    if (!contains(x, y))
      throw std::out_of_range("pixel " + std::to_string(x) + "," + std::to_string(y) + " of a " +
                              std::to_string(width) + "x" + std::to_string(height) + " image");
    return static_cast<size_t>(y) * width + x;
  }
};

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r << 16) | (g << 8) | b;
}
std::string colour_name(uint32_t colour);  // "#rrggbb"

// An uncompressed 24-bit bottom-up BMP.
void write_bmp(const std::filesystem::path& path, const Image& image);

std::string read_text(const std::filesystem::path& path);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// How a process ended.
struct Ending {
  bool exited = false;  // false: killed by a signal
  int code = 0;         // exit status, or the signal number
  std::string describe() const;
};

struct Launch {
  std::vector<std::string> argv;  // argv[0] is looked up on PATH
  std::filesystem::path cwd = "/";
  // Changes to this process's environment; nullopt removes the variable.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  std::filesystem::path out = "/dev/null";
  std::filesystem::path err = "/dev/null";
  int keep_fd = -1;  // a descriptor the child inherits as itself
};

// A child process in its own process group; dropping it kills the group.
class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // Waits for the end; nullopt on timeout (the process is left running).
  std::optional<Ending> wait_for_end(Millis timeout);
  // SIGTERM, then SIGKILL if it lingers; always reaps.
  void stop();

 private:
  pid_t pid_ = -1;
  std::optional<Ending> ending_;
};

// $PLIMKO_E2E_WINDOWS, when set, is a Windows build folder (build-windows/):
// the program under test is then its plimko.exe, under Wine, in the Wine
// prefix scripts/lib/wine-run keeps there.
std::optional<std::filesystem::path> windows_build();
// The program under test: PLIMKO_BINARY, or the Windows build's under Wine.
std::vector<std::string> program_command();
bool program_is_windows();

// Runs a command to completion with DISPLAY set; a command that outlives the
// timeout is killed. Returns its exit status, or -1.
int run_tool(const std::vector<std::string>& argv, const std::string& display,
             Millis timeout = Millis(10000));

// Fields of /proc/PID/stat after the command's closing parenthesis (the
// state first); nullopt once the process is gone.
std::optional<std::vector<std::string>> proc_stat(pid_t pid);
// Whether the process is stopped (SIGSTOP, SIGTSTP).
bool stopped(pid_t pid);

// Polls until the condition holds; false on timeout.
bool wait_until(const std::function<bool()>& condition, Millis timeout,
                Millis interval = Millis(20));

struct WindowInfo {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
  std::optional<std::string> wm_name;      // WM_NAME, if set
  std::optional<std::string> net_wm_name;  // _NET_WM_NAME, if set
  bool takes_close_requests = false;       // WM_DELETE_WINDOW in WM_PROTOCOLS
  // _NET_WM_STATE_FULLSCREEN in _NET_WM_STATE: what a window manager reads
  // as it maps the window.
  bool asks_full_screen = false;
};

// An Xvfb on a display number of its own, with one connection for looking.
class XServer {
 public:
  XServer(int width, int height, const std::filesystem::path& log, int depth = 24);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }
  int width() const { return width_; }
  int height() const { return height_; }

  Image screenshot() const;
  // The top-level window a process made (by _NET_WM_PID).
  std::optional<WindowInfo> window_of(pid_t pid) const;
  // A viewable top-level window whose WM_CLASS class is the given one.
  std::optional<WindowInfo> window_of_class(const std::string& res_class) const;
  // A WM_PROTOCOLS / WM_DELETE_WINDOW client message, as a window manager sends.
  void request_close(unsigned long window) const;
  void focus(unsigned long window) const;
  unsigned long focused_window() const;

 private:
  struct Connection;
  int width_, height_;
  std::string display_;
  std::unique_ptr<Child> process_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace e2e
