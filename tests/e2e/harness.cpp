/*
 * Runs child processes in process groups of their own and drives a virtual X server through one of
 * them. Child forks, executes and reaps; run_tool and XServer are built on it, so their processes
 * end when their owner goes. XServer starts a helper, polls a scratch file for the display name
 * the helper prints, then opens a single Xlib connection that screenshots, window lookups and
 * focus calls share. Waiting is mostly polling against a deadline on the steady clock. A window
 * may vanish between two requests, so X errors are swallowed and lookups report absence through
 * optional or default values.
 */
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "bmp_writer.h"

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// The mask drops the top byte, so 0x00ff8000 and 0xffff8000 both give "#ff8000".
std::string colour_name(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06x", colour & 0xffffff);
  return text;
}

void write_bmp(const std::filesystem::path& path, const Image& image) {
  if (!plimko::testing::write_bmp_file(path.string(), image.width, image.height,
                                       image.pixels.data()))
    throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened reads as an empty string, not an error. XServer's start-up relies
// on this while it polls for output that may not be there yet.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TempDir::TempDir() {
  std::string name = (std::filesystem::temp_directory_path() / "plimko-e2e-XXXXXX").string();
  // mkdtemp replaces the X's inside the buffer itself, so name holds the real path only after this
  // call.
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string Ending::describe() const {
  return exited ? "exit status " + std::to_string(code)
                : "killed by signal " + std::to_string(code);
}

Child::Child(const Launch& launch) {
  // Everything the child needs is built before fork: only async-signal-safe
  // calls happen between fork and exec.
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The "=" is part of the comparison, so an entry for DISPLAY does not match DISPLAY_X=1. A
    // match drops the inherited entry whether the launch sets a new value or removes the variable.
    bool replaced = false;
    for (const auto& [name, value] : launch.env)
      if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    if (!replaced) env_strings.push_back(entry);
  }
  for (const auto& [name, value] : launch.env)
    if (value) env_strings.push_back(name + "=" + *value);
  // envp and argv only point into env_strings and args, so neither of those may change from here
  // until exec.
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = launch.argv;
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string cwd = launch.cwd.string();
  const std::string out = launch.out.string();
  const std::string err = launch.err.string();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The child leads a group whose id is its own pid, which is what lets stop() signal its
    // descendants through -pid_.
    setpgid(0, 0);
    // A terminal's Ctrl+C reaches a program with the default action; a test
    // run started in the background would otherwise pass on "ignore".
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    const int in_fd = open("/dev/null", O_RDONLY);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The output files are opened before chdir, so relative paths are resolved against the
    // parent's directory. _exit skips the exit handlers and stdio buffers copied from the parent.
    // A failed set-up shows up as exit status 126 and a failed exec as 127, both looking like
    // ordinary exits to wait_for_end.
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // Descriptors inherited from the test process, such as its X connection, must not stay open in
    // the child. The default keep_fd of -1 matches none of them.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != launch.keep_fd) close(fd);
    // The search uses PATH from the calling process, so a PATH given in launch.env reaches the
    // program but does not affect how it is found.
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid_, pid_);  // also here, so a kill right after fork reaches the group
}

Child::~Child() {
  stop();
}

// A zero timeout makes exactly one check. If the process has ended, that check also reaps it and
// records the ending.
bool Child::running() {
  return !wait_for_end(Millis(0));
}

// A process can be reaped only once, so the first result is kept in ending_ and returned by later
// calls. The status is checked before the deadline, so even a zero timeout notices a process that
// has already ended.
std::optional<Ending> Child::wait_for_end(Millis timeout) {
  if (ending_) return ending_;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      ending_ = WIFEXITED(status) ? Ending{true, WEXITSTATUS(status)}
                                  : Ending{false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
      return ending_;
    }
    // Errors other than an interruption, such as there being no such child, will not go away by
    // retrying. They are recorded as a signal ending with number 0.
    if (r < 0 && errno != EINTR) {
      ending_ = Ending{false, 0};
      return ending_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(Millis(5));
  }
}

// Without the first guard a pid_ of 0 would signal the caller's own group. Once an ending is
// recorded nothing is signalled, since the pid has been reaped and may belong to another process.
void Child::stop() {
  if (pid_ <= 0) return;
  if (!ending_) {
    kill(-pid_, SIGTERM);
    // A stopped process does not act on SIGTERM until it is continued, so it uses up these two
    // seconds and ends by SIGKILL.
    if (!wait_for_end(Millis(2000))) {
      kill(-pid_, SIGKILL);
      int status = 0;
      // SIGKILL cannot be caught or ignored, so this wait has no deadline and is only repeated
      // when a signal interrupts it.
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      ending_ = Ending{false, SIGKILL};
    }
  }
}

std::optional<std::filesystem::path> windows_build() {
  const char* dir = std::getenv("PLIMKO_E2E_WINDOWS");
  // An empty variable counts as unset.
  if (!dir || !*dir) return std::nullopt;
  return std::filesystem::path(dir);
}

std::vector<std::string> program_command() {
  const auto windows = windows_build();
  if (!windows) return {PLIMKO_BINARY};
  return {PLIMKO_WINE_RUN, (*windows / "plimko.exe").string()};
}

bool program_is_windows() {
  return windows_build().has_value();
}

// Both a timeout and death by a signal give -1, while a command that cannot be executed gives 127.
// After a timeout, the destructor of tool kills the command on the way out.
int run_tool(const std::vector<std::string>& argv, const std::string& display, Millis timeout) {
  Launch launch;
  launch.argv = argv;
  launch.env = {{"DISPLAY", display}};
  Child tool(launch);
  const auto ending = tool.wait_for_end(timeout);
  if (!ending || !ending->exited) return -1;
  return ending->code;
}

std::optional<std::vector<std::string>> proc_stat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  // The command name may itself contain spaces and parentheses, so the last one is taken. For "12
  // (a) b) S 1" the fields are "S" and "1"; field n of the whole line is at index n - 3.
  const auto paren = text.rfind(')');
  if (paren == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(paren + 1));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

bool stopped(pid_t pid) {
  const auto fields = proc_stat(pid);
  return fields && !fields->empty() && (*fields)[0] == "T";
}

// The condition runs at least once, even with a zero timeout, and again after each sleep. The
// deadline is only looked at between calls, so a slow condition can overrun it.
bool wait_until(const std::function<bool()>& condition, Millis timeout, Millis interval) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

// --- X server ---------------------------------------------------------------

namespace {

// Windows come and go under us (the program may end at any time): a failed
// request must not end the test process.
int ignore_x_errors(::Display*, XErrorEvent*) {
  // Xlib ignores this value. Requests that expect a reply still report failure through their own
  // return value, which the callers here check.
  return 0;
}

std::optional<std::string> string_property(::Display* dpy, ::Window w, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, property, 0, 4096, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success)
    return std::nullopt;
  std::optional<std::string> result;
  // A type of None means the property is not set, which stays nullopt and so differs from a
  // property set to an empty string.
  if (type != None) result = std::string(reinterpret_cast<char*>(data), data ? count : 0);
  if (data) XFree(data);
  return result;
}

std::optional<unsigned long> cardinal_property(::Display* dpy, ::Window w, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success)
    return std::nullopt;
  std::optional<unsigned long> result;
  // Xlib hands over 32-bit items as an array of longs, even where long has 64 bits, hence the cast
  // to unsigned long.
  if (type == XA_CARDINAL && format == 32 && count == 1)
    result = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return result;
}

// For 0xff0000 this gives 16. The test for a zero mask keeps the loop from running forever.
int shift_of(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const unsigned long max = mask >> shift_of(mask);
  const unsigned long value = (pixel & mask) >> shift_of(mask);
  // Scales a channel of any width to 0..255, with max / 2 added to round to nearest. For the
  // five-bit mask 0xf800 max is 31, so a value of 16 gives (4080 + 15) / 31 = 132, and 31 gives
  // 255.
  return static_cast<uint32_t>((value * 255 + max / 2) / max);
}

}  // namespace

struct XServer::Connection {
  ::Display* dpy = nullptr;
  ~Connection() {
    if (dpy) XCloseDisplay(dpy);
  }

  // If the window is already gone, the requests fail and the fields keep their defaults, so the
  // result is simply not viewable.
  WindowInfo describe(::Window w) const {
    WindowInfo info;
    info.id = w;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(dpy, w, &attributes)) {
      info.x = attributes.x;
      info.y = attributes.y;
      info.width = attributes.width;
      info.height = attributes.height;
      info.viewable = attributes.map_state == IsViewable;
    }
    info.wm_name = string_property(dpy, w, XA_WM_NAME);
    info.net_wm_name = string_property(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False));
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(dpy, w, &protocols, &count)) {
      const Atom close = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
      for (int i = 0; i < count; ++i)
        if (protocols[i] == close) info.takes_close_requests = true;
      XFree(protocols);
    }
    Atom type = 0;
    int format = 0;
    unsigned long count_of_states = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count_of_states, &after, &data) == Success &&
        type == XA_ATOM && format == 32) {
      const Atom full_screen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
      const auto* states = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count_of_states; ++i)
        if (states[i] == full_screen) info.asks_full_screen = true;
    }
    if (data) XFree(data);
    return info;
  }

  // Lists only direct children of the root, from the bottom of the stack to the top.
  std::vector<::Window> top_level() const {
    ::Window root_return = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> result;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &count)) {
      result.assign(children, children + count);
      if (children) XFree(children);
    }
    return result;
  }
};

XServer::XServer(int width, int height, const std::filesystem::path& log, int depth)
    : width_(width), height_(height), connection_(std::make_unique<Connection>()) {
  XSetErrorHandler(ignore_x_errors);
  // The scripts' start-up, so that there is only one: Xvfb picks a free
  // display number, failures are retried, and "DISPLAY PID" comes once the
  // server accepts connections. The helper stays the server's parent, so
  // stopping its process group ends both.
  const TempDir scratch;
  const std::filesystem::path ready = scratch.path() / "ready";
  const std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  Launch launch;
  launch.argv = {PLIMKO_START_XVFB, screen};
  launch.out = ready;
  launch.err = log;
  process_ = std::make_unique<Child>(launch);
  std::string line;
  wait_until(
      [&] {
        line = read_text(ready);
        // Waiting for the newline avoids taking a half-written line, and a helper that dies ends
        // the wait early.
        return line.find('\n') != std::string::npos || !process_->running();
      },
      Millis(60000), Millis(10));
  std::istringstream(line) >> display_;
  if (display_.empty() || display_[0] != ':') {
    process_->stop();
    throw std::runtime_error("Xvfb did not start; see " + log.string());
  }
  const bool connected =
      wait_until([&] { return (connection_->dpy = XOpenDisplay(display_.c_str())) != nullptr; },
                 Millis(10000), Millis(50));
  // The destructor does not run when the constructor throws, but process_ is already a complete
  // member, so its Child still stops the server.
  if (!connected) throw std::runtime_error("cannot connect to Xvfb on " + display_);
}

// The connection must be closed while the server is still up: Xlib's default reaction to a lost
// connection is to exit the process.
XServer::~XServer() {
  connection_.reset();
  if (process_) process_->stop();
}

Image XServer::screenshot() const {
  ::Display* dpy = connection_->dpy;
  // The screen as it is now: xrandr may have changed its size since.
  ::Window root = 0;
  int x0 = 0, y0 = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(dpy, DefaultRootWindow(dpy), &root, &x0, &y0, &w, &h, &border, &depth))
    throw std::runtime_error("XGetGeometry failed");
  const int width = static_cast<int>(w), height = static_cast<int>(h);
  XImage* shot = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, w, h, AllPlanes, ZPixmap);
  if (!shot) throw std::runtime_error("XGetImage failed");
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // XGetPixel deals with the image's depth and byte order, and the masks say where each colour
      // lies, so one loop serves screens of different depths.
      const unsigned long p = XGetPixel(shot, x, y);
      image.at(x, y) = rgb(channel(p, shot->red_mask), channel(p, shot->green_mask),
                           channel(p, shot->blue_mask));
    }
  XDestroyImage(shot);
  return image;
}

std::optional<WindowInfo> XServer::window_of(pid_t pid) const {
  ::Display* dpy = connection_->dpy;
  const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
  std::optional<WindowInfo> found;
  for (::Window w : connection_->top_level()) {
    // A window without the property yields nullopt, which compares unequal to any pid and is
    // skipped.
    if (cardinal_property(dpy, w, pid_atom) != static_cast<unsigned long>(pid)) continue;
    WindowInfo info = connection_->describe(w);
    // A process may own helper windows too; the one on show is the one wanted.
    if (!found || (info.viewable && !found->viewable)) found = info;
  }
  return found;
}

std::optional<WindowInfo> XServer::window_of_class(const std::string& res_class) const {
  ::Display* dpy = connection_->dpy;
  for (::Window w : connection_->top_level()) {
    XClassHint hint{};
    if (!XGetClassHint(dpy, w, &hint)) continue;
    const bool match = hint.res_class && res_class == hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (!match) continue;
    WindowInfo info = connection_->describe(w);
    if (info.viewable) return info;
  }
  return std::nullopt;
}

void XServer::request_close(unsigned long window) const {
  ::Display* dpy = connection_->dpy;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  XSendEvent(dpy, window, False, NoEventMask, &event);
  // Requests are buffered, so without this the message could stay in the test process.
  XSync(dpy, False);
}

// Focusing a window that is not viewable is an X error, which the handler swallows, leaving the
// focus where it was.
void XServer::focus(unsigned long window) const {
  XSetInputFocus(connection_->dpy, window, RevertToPointerRoot, CurrentTime);
  XSync(connection_->dpy, False);
}

// The result may be None or PointerRoot (0 or 1) instead of a real window id.
unsigned long XServer::focused_window() const {
  ::Window w = 0;
  int revert = 0;
  XGetInputFocus(connection_->dpy, &w, &revert);
  return w;
}

}  // namespace e2e
