// Measures one run of a program on an X server ($DISPLAY):
//  - start-up: from just before exec to the first screenshot in which the
//    middle of the screen is no longer black (the server must start with a
//    black root window, Xvfb -br), polling a 16x16 patch about every 0.5 ms;
//    and to the first window mapped on the root window (its MapNotify, read
//    in the same loop), the moment a program's window is on the screen,
//    whatever it shows;
//  - steady state: after a warm-up, the process's CPU time (all threads) and
//    the X server's over a stretch of seconds, divided by the frames presented
//    in it (counted by the preloaded count_presents.so);
//  - peak memory: the largest resident set, from wait4() after SIGTERM (the
//    figure /usr/bin/time reports as %M).
// Prints "name value" lines.
//
//   measure_program [--cwd DIR] [--preload LIB] [--warmup S] [--seconds S]
//                   [--server-pid PID] [--timeout S] [--env NAME=VALUE]...
//                   [--unset NAME]... -- PROGRAM [ARGS...]
//
// --env and --unset change the program's environment only (a program on a
// Wayland compositor nested in the X server: no DISPLAY for it).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "present_log.h"

namespace {

int64_t now_ns(clockid_t clock = CLOCK_MONOTONIC) {
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return -1;
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// CPU time of a whole process, every thread included, or -1.
int64_t process_cpu_ns(pid_t pid) {
  clockid_t clock;
  if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0) return -1;
  return now_ns(clock);
}

void sleep_ns(int64_t ns) {
  timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "measure_program: %s\n", why.c_str());
  std::exit(1);
}

struct Options {
  std::string cwd = ".";
  std::string preload;
  double warmup = 2, seconds = 10, timeout = 10;
  pid_t server = 0;
  std::vector<std::string> env, unset;
  std::vector<std::string> argv;
};

Options parse(int argc, char** argv) {
  Options o;
  int i = 1;
  auto value = [&](const char* name) -> std::string {
    if (i + 1 >= argc) fail(std::string(name) + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--cwd") {
      o.cwd = value("--cwd");
    } else if (a == "--preload") {
      o.preload = value("--preload");
    } else if (a == "--warmup") {
      o.warmup = std::atof(value("--warmup").c_str());
    } else if (a == "--seconds") {
      o.seconds = std::atof(value("--seconds").c_str());
    } else if (a == "--timeout") {
      o.timeout = std::atof(value("--timeout").c_str());
    } else if (a == "--env") {
      o.env.push_back(value("--env"));
      if (o.env.back().find('=') == std::string::npos) fail("--env needs NAME=VALUE");
    } else if (a == "--unset") {
      o.unset.push_back(value("--unset"));
    } else if (a == "--server-pid") {
      o.server = static_cast<pid_t>(std::atol(value("--server-pid").c_str()));
    } else {
      fail("unknown option " + a);
    }
  }
  for (; i < argc; ++i) o.argv.push_back(argv[i]);
  if (o.argv.empty()) fail("no program given after --");
  return o;
}

// True when any pixel of the patch in the middle of the screen is not black.
bool middle_lit(Display* dpy) {
  const int screen = DefaultScreen(dpy);
  const int w = DisplayWidth(dpy, screen), h = DisplayHeight(dpy, screen);
  constexpr int kPatch = 16;
  XImage* image = XGetImage(dpy, RootWindow(dpy, screen), w / 2 - kPatch / 2, h / 2 - kPatch / 2,
                            kPatch, kPatch, AllPlanes, ZPixmap);
  if (!image) return false;
  bool lit = false;
  for (int y = 0; y < kPatch && !lit; ++y)
    for (int x = 0; x < kPatch && !lit; ++x) lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(image);
  return lit;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) fail("cannot open the X display");
  // A window of the run before may take a moment to go.
  for (int tries = 0; middle_lit(dpy); ++tries) {
    if (tries == 300) fail("the middle of the screen is not black before the start");
    sleep_ns(10000000);
  }
  // Windows mapped on the root window from here on are the program's; what
  // the run before left in the queue is dropped.
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, True);

  char log_path[] = "/tmp/plimko-presents-XXXXXX";
  const int log_fd = mkstemp(log_path);
  if (log_fd < 0 || ftruncate(log_fd, sizeof(PresentLog)) != 0) fail("cannot make the present log");
  auto* log = static_cast<PresentLog*>(
      mmap(nullptr, sizeof(PresentLog), PROT_READ | PROT_WRITE, MAP_SHARED, log_fd, 0));
  close(log_fd);
  if (log == MAP_FAILED) fail("cannot map the present log");

  // Everything the child needs is made before fork.
  std::vector<char*> child_argv;
  std::vector<std::string> args = o.argv;
  for (std::string& a : args) child_argv.push_back(a.data());
  child_argv.push_back(nullptr);
  const std::string log_env = std::string(kPresentLogVariable) + "=" + log_path;
  const std::string preload_env = "LD_PRELOAD=" + o.preload;
  std::vector<std::string> env = o.env;

  const int64_t start = now_ns();
  const pid_t pid = fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    setpgid(0, 0);
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0 || chdir(o.cwd.c_str()) != 0) _exit(126);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    putenv(const_cast<char*>(log_env.c_str()));
    if (!o.preload.empty()) putenv(const_cast<char*>(preload_env.c_str()));
    for (const std::string& name : o.unset) unsetenv(name.c_str());
    for (std::string& e : env) putenv(e.data());
    execvp(child_argv[0], child_argv.data());
    _exit(127);
  }
  setpgid(pid, pid);

  // Start-up: poll the screen until the picture shows, noting the first
  // window mapped on the way (events are read before the screen, so a map
  // and the picture within one poll keep their order).
  int64_t visible = -1, mapped = -1;
  auto note_maps = [&] {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapNotify && mapped < 0) mapped = now_ns();
    }
  };
  while (visible < 0) {
    note_maps();
    if (middle_lit(dpy)) {
      visible = now_ns();
      note_maps();
      break;
    }
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) fail("the program ended before showing anything");
    if (now_ns() - start > static_cast<int64_t>(o.timeout * 1e9)) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      fail("nothing showed within the timeout");
    }
    sleep_ns(500000);
  }
  if (mapped >= 0) std::printf("mapped_ms %.1f\n", (mapped - start) / 1e6);
  std::printf("first_visible_ms %.1f\n", (visible - start) / 1e6);
  XSelectInput(dpy, DefaultRootWindow(dpy), NoEventMask);

  if (o.seconds <= 0) {
    // The presents around the first picture still count: how long they took
    // is noted as they return, which may be after the screen showed them.
    sleep_ns(300000000);
  } else {
    sleep_ns(static_cast<int64_t>(o.warmup * 1e9));
    const int64_t t1 = now_ns(), cpu1 = process_cpu_ns(pid), server1 = process_cpu_ns(o.server);
    const uint64_t frames1 = __atomic_load_n(&log->presents, __ATOMIC_ACQUIRE);
    sleep_ns(static_cast<int64_t>(o.seconds * 1e9));
    const int64_t t2 = now_ns(), cpu2 = process_cpu_ns(pid), server2 = process_cpu_ns(o.server);
    const uint64_t frames2 = __atomic_load_n(&log->presents, __ATOMIC_ACQUIRE);
    const double frames = static_cast<double>(frames2 - frames1);
    std::printf("steady_seconds %.3f\n", (t2 - t1) / 1e9);
    std::printf("frames %.0f\n", frames);
    std::printf("frames_per_second %.2f\n", frames / ((t2 - t1) / 1e9));
    if (frames > 0 && cpu1 >= 0 && cpu2 >= 0) {
      std::printf("cpu_ms %.2f\n", (cpu2 - cpu1) / 1e6);
      std::printf("cpu_us_per_frame %.1f\n", (cpu2 - cpu1) / 1e3 / frames);
    }
    if (frames > 0 && server1 >= 0 && server2 >= 0)
      std::printf("server_cpu_us_per_frame %.1f\n", (server2 - server1) / 1e3 / frames);
  }

  kill(-pid, SIGTERM);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  std::printf("peak_rss_kb %ld\n", usage.ru_maxrss);

  const uint64_t presents = __atomic_load_n(&log->presents, __ATOMIC_ACQUIRE);
  for (uint64_t i = 0; i < presents && i < static_cast<uint64_t>(kLoggedPresents); ++i) {
    std::printf("present_%d_ms %.1f\n", static_cast<int>(i + 1), (log->at_ns[i] - start) / 1e6);
    std::printf("present_%d_took_ms %.1f\n", static_cast<int>(i + 1), log->took_ns[i] / 1e6);
  }
  std::printf("renderer %s\n", log->renderer[0] ? log->renderer : "unknown");
  munmap(log, sizeof(PresentLog));
  unlink(log_path);
  XCloseDisplay(dpy);
  return 0;
}
