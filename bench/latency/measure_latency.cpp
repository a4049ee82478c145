// Measures one run of a program on Xvfb ($DISPLAY, started with -fbdir):
// from an input injected through XTest to the first pixel of the screen that
// changes, read from the server's framebuffer file (an XWD image, mapped and
// compared with the screen before the input every 0.5 ms, so no X round trip
// is in the loop). Presses of Right and small mouse motions take turns, each
// after the screen has been still for a while and a random part of a refresh
// period more, so they fall at every phase of the program's frames.
// Prints "name value" lines: key_ms and mouse_ms for each input that showed,
// key_missed and mouse_missed for those that did not within --give-up-ms.
//
//   measure_latency --fb FILE [--cwd DIR] [--presses N] [--moves N]
//                   [--period-ms P] [--step PIXELS] [--give-up-ms MS]
//                   [--start-timeout S] [--check-fb] [--env NAME=VALUE]...
//                   [--unset NAME]... -- PROGRAM [ARGS...]
//
// --check-fb compares the whole file with an XGetImage of the root window
// once, before the program starts, and fails if any pixel differs.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleep_ns(int64_t ns) {
  if (ns <= 0) return;
  timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "measure_latency: %s\n", why.c_str());
  std::exit(1);
}

double number(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(v >= 0)) fail(option + " wants a number, not " + text);
  return v;
}

struct Options {
  std::string fb, cwd = ".";
  int presses = 50, moves = 50, step = 8;
  double period_ms = 1000.0 / 60, give_up_ms = 500, start_timeout = 20;
  bool check_fb = false;
  std::vector<std::string> env, unset, argv;
};

Options parse(int argc, char** argv) {
  Options o;
  int i = 1;
  auto value = [&](const std::string& name) -> std::string {
    if (i + 1 >= argc) fail(name + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--fb") {
      o.fb = value(a);
    } else if (a == "--cwd") {
      o.cwd = value(a);
    } else if (a == "--presses") {
      o.presses = static_cast<int>(number(a, value(a)));
    } else if (a == "--moves") {
      o.moves = static_cast<int>(number(a, value(a)));
    } else if (a == "--step") {
      o.step = static_cast<int>(number(a, value(a)));
    } else if (a == "--period-ms") {
      o.period_ms = number(a, value(a));
    } else if (a == "--give-up-ms") {
      o.give_up_ms = number(a, value(a));
    } else if (a == "--start-timeout") {
      o.start_timeout = number(a, value(a));
    } else if (a == "--check-fb") {
      o.check_fb = true;
    } else if (a == "--env") {
      o.env.push_back(value(a));
      if (o.env.back().find('=') == std::string::npos) fail("--env needs NAME=VALUE");
    } else if (a == "--unset") {
      o.unset.push_back(value(a));
    } else {
      fail("unknown option " + a);
    }
  }
  for (; i < argc; ++i) o.argv.push_back(argv[i]);
  if (o.argv.empty()) fail("no program given after --");
  if (o.fb.empty()) fail("--fb FILE is needed (Xvfb -fbdir DIR makes DIR/Xvfb_screen0)");
  if (o.period_ms <= 0 || o.step <= 0) fail("--period-ms and --step must be above 0");
  return o;
}

// Xvfb's screen as an XWD file: a big-endian header, the colour map, then
// the pixels, row after row.
struct Framebuffer {
  const uint8_t* map = nullptr;
  size_t map_size = 0;
  const uint8_t* pixels = nullptr;
  size_t bytes = 0;  // of the pixels
  int width = 0, height = 0, bytes_per_line = 0, bits_per_pixel = 0;

  uint32_t pixel(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, pixels + static_cast<size_t>(y) * bytes_per_line + x * 4, 4);
    return v;
  }
};

uint32_t big_endian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

Framebuffer open_framebuffer(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size < 100) fail(path + " is too short for an XWD header");
  Framebuffer fb;
  fb.map_size = static_cast<size_t>(st.st_size);
  void* p = mmap(nullptr, fb.map_size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) fail("cannot map " + path);
  fb.map = static_cast<const uint8_t*>(p);
  auto field = [&](int i) { return big_endian(fb.map + 4 * i); };
  const uint32_t header_size = field(0), version = field(1), format = field(2);
  fb.width = static_cast<int>(field(4));
  fb.height = static_cast<int>(field(5));
  fb.bits_per_pixel = static_cast<int>(field(11));
  fb.bytes_per_line = static_cast<int>(field(12));
  const uint32_t colours = field(19);
  constexpr uint32_t kZPixmap = 2, kColourSize = 12;  // XWDColor: pixel, r, g, b, flags, pad
  if (version != 7 || format != kZPixmap || fb.bits_per_pixel != 32)
    fail(path + ": not a 32-bit ZPixmap XWD image (a 24-bit Xvfb screen gives one)");
  const size_t offset = header_size + size_t{colours} * kColourSize;
  fb.bytes = static_cast<size_t>(fb.bytes_per_line) * fb.height;
  if (fb.width <= 0 || fb.height <= 0 || fb.bytes_per_line < fb.width * 4 ||
      offset + fb.bytes > fb.map_size)
    fail(path + ": the XWD header does not fit the file");
  fb.pixels = fb.map + offset;
  return fb;
}

// The file against the server's own answer, once: a wrong offset or layout
// would make every figure meaningless.
void check_framebuffer(Display* dpy, const Framebuffer& fb) {
  const int screen = DefaultScreen(dpy);
  if (DisplayWidth(dpy, screen) != fb.width || DisplayHeight(dpy, screen) != fb.height)
    fail("the framebuffer file is not the size of the screen");
  // Something other than one colour, so that an offset by a row would show.
  const Window root = RootWindow(dpy, screen);
  GC gc = XCreateGC(dpy, root, 0, nullptr);
  for (int i = 0; i < 64; ++i) {
    XSetForeground(dpy, gc, static_cast<unsigned long>(i) * 0x030507 + 0x102030);
    XFillRectangle(dpy, root, gc, (i * 37) % fb.width, (i * 23) % fb.height, 5 + i % 7, 3 + i % 5);
  }
  XSync(dpy, False);
  XImage* image = XGetImage(dpy, root, 0, 0, fb.width, fb.height, AllPlanes, ZPixmap);
  if (!image) fail("XGetImage of the root window failed");
  long differ = 0;
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x)
      if ((XGetPixel(image, x, y) & 0xFFFFFF) != (fb.pixel(x, y) & 0xFFFFFF)) ++differ;
  XDestroyImage(image);
  XClearWindow(dpy, root);
  XFreeGC(dpy, gc);
  XSync(dpy, False);
  if (differ)
    fail("the framebuffer file differs from XGetImage at " + std::to_string(differ) + " pixels");
  std::printf("fb_check same as XGetImage, %dx%d\n", fb.width, fb.height);
}

bool same(const Framebuffer& fb, const std::vector<uint8_t>& copy) {
  return std::memcmp(fb.pixels, copy.data(), fb.bytes) == 0;
}

void snapshot(const Framebuffer& fb, std::vector<uint8_t>* copy) {
  copy->assign(fb.pixels, fb.pixels + fb.bytes);
}

// Waits until the screen has not changed for `still_ns`; false after
// `limit_ns` of change.
bool wait_still(const Framebuffer& fb, std::vector<uint8_t>* copy, int64_t still_ns,
                int64_t limit_ns) {
  const int64_t start = now_ns();
  snapshot(fb, copy);
  int64_t since = start;
  while (now_ns() - since < still_ns) {
    if (now_ns() - start > limit_ns) return false;
    sleep_ns(1000000);
    if (!same(fb, *copy)) {
      snapshot(fb, copy);
      since = now_ns();
    }
  }
  return true;
}

// From `injected` to the first poll that sees the screen differ from
// `before`, in ms, or a negative number after `give_up_ns`.
double until_changed(const Framebuffer& fb, const std::vector<uint8_t>& before, int64_t injected,
                     int64_t give_up_ns) {
  for (;;) {
    const int64_t t = now_ns();
    if (!same(fb, before)) return (t - injected) / 1e6;
    if (t - injected > give_up_ns) return -1;
    sleep_ns(500000);
  }
}

pid_t start_program(const Options& o) {
  std::vector<std::string> args = o.argv, env = o.env;
  std::vector<char*> child_argv;
  for (std::string& a : args) child_argv.push_back(a.data());
  child_argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    setpgid(0, 0);
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0 || chdir(o.cwd.c_str()) != 0) _exit(126);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    for (const std::string& name : o.unset) unsetenv(name.c_str());
    for (std::string& e : env) putenv(e.data());
    execvp(child_argv[0], child_argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

void end_program(pid_t pid) {
  kill(-pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    sleep_ns(10000000);
  }
  kill(-pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
}

bool alive(pid_t pid) {
  int status;
  return waitpid(pid, &status, WNOHANG) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) fail("cannot open the X display");
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(dpy, &event_base, &error_base, &major, &minor))
    fail("the X server has no XTest");
  const Framebuffer fb = open_framebuffer(o.fb);
  if (o.check_fb) check_framebuffer(dpy, fb);
  const KeyCode right = XKeysymToKeycode(dpy, XK_Right);
  if (right == 0) fail("no key code for Right");
  // The pointer in the middle, where motion either way is never stopped by
  // an edge (weston's x11 backend only sees motion the X pointer makes).
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), fb.width / 2, fb.height / 2, CurrentTime);
  XSync(dpy, False);

  const pid_t pid = start_program(o);
  std::vector<uint8_t> before;
  snapshot(fb, &before);
  const int64_t start = now_ns();
  while (same(fb, before)) {
    if (!alive(pid)) fail("the program ended before showing anything");
    if (now_ns() - start > static_cast<int64_t>(o.start_timeout * 1e9)) {
      end_program(pid);
      fail("nothing showed within the start timeout");
    }
    sleep_ns(1000000);
  }
  const int64_t period_ns = static_cast<int64_t>(o.period_ms * 1e6);
  const int64_t still_ns = 6 * period_ns, give_up_ns = static_cast<int64_t>(o.give_up_ms * 1e6);
  // Start-up done: the picture up and the mouse the program's. A motion
  // both ways makes sure of the second; what it changes settles first.
  if (!wait_still(fb, &before, still_ns, 10000000000)) fail("the screen never stood still");
  for (int i = 0; i < 4; ++i) {
    XTestFakeRelativeMotionEvent(dpy, (i % 2) ? -o.step : o.step, 0, CurrentTime);
    XFlush(dpy);
    sleep_ns(100000000);
  }

  std::mt19937 random(static_cast<unsigned>(now_ns()));
  std::uniform_int_distribution<int64_t> phase(0, period_ns - 1);
  int presses = 0, moves = 0, key_missed = 0, mouse_missed = 0, direction = 1;
  std::vector<double> key, mouse;
  while (presses < o.presses || moves < o.moves) {
    if (!alive(pid)) fail("the program ended during the measurement");
    const bool press = presses < o.presses && (presses <= moves || moves >= o.moves);
    if (!wait_still(fb, &before, still_ns, 5000000000)) fail("the screen does not stand still");
    sleep_ns(phase(random));
    // Nothing may have changed in the random wait, or the reference is stale.
    if (!same(fb, before)) continue;
    const int64_t injected = now_ns();
    if (press) {
      XTestFakeKeyEvent(dpy, right, True, CurrentTime);
    } else {
      XTestFakeRelativeMotionEvent(dpy, direction * o.step, 0, CurrentTime);
      direction = -direction;
    }
    XFlush(dpy);
    const double ms = until_changed(fb, before, injected, give_up_ns);
    if (press) {
      // Let go at once: the character walks a pixel or two a press.
      XTestFakeKeyEvent(dpy, right, False, CurrentTime);
      XFlush(dpy);
      ++presses;
      if (ms < 0)
        ++key_missed;
      else
        key.push_back(ms);
    } else {
      ++moves;
      if (ms < 0)
        ++mouse_missed;
      else
        mouse.push_back(ms);
    }
  }
  end_program(pid);
  for (double v : key) std::printf("key_ms %.2f\n", v);
  for (double v : mouse) std::printf("mouse_ms %.2f\n", v);
  std::printf("key_missed %d\nmouse_missed %d\n", key_missed, mouse_missed);
  XCloseDisplay(dpy);
  return 0;
}
