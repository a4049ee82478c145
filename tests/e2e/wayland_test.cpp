// The program on a real Wayland compositor: weston, drawing with its pixman
// renderer into a window of a virtual X server (its x11 backend), which gives
// it a seat that xdotool can drive and a screen to read back. The program
// talks Wayland only (SDL_VIDEODRIVER=wayland, no DISPLAY).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "present_log.h"
#include "program_on_x.h"

namespace e2e {
namespace {

constexpr int kScreenWidth = 640;  // the picture at scale 2
constexpr int kScreenHeight = 480;
constexpr const char* kSocket = "plimko-e2e";

int64_t now_ns(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class OnWeston : public ProgramOnX {
 protected:
  // Starts Xvfb, weston in it, and the program on weston, in dir() with the
  // test images; the program's presents are counted in a shared file.
  void start_on_weston() {
    write_bmp(dir() / "plimko1.png", sheet_);
    write_bmp(dir() / "plimko pic.png", background_);
    server_ = std::make_unique<XServer>(kScreenWidth, kScreenHeight, dir() / "xvfb.log");
    runtime_ = dir() / "runtime";
    std::filesystem::create_directory(runtime_);
    ::chmod(runtime_.c_str(), 0700);

    Launch weston;
    weston.argv = {"weston",
                   "--backend=x11-backend.so",
                   "--use-pixman",
                   "--width=" + std::to_string(kScreenWidth),
                   "--height=" + std::to_string(kScreenHeight),
                   std::string("--socket=") + kSocket,
                   "--shell=kiosk-shell.so",
                   "--idle-time=0",
                   "--no-config",
                   "--debug",  // for the timeline of repaints
                   "--logger-scopes=log,timeline",
                   "--log=" + (dir() / "weston.log").string()};
    weston.cwd = dir();
    weston.env = {{"DISPLAY", server_->display()},
                  {"XDG_RUNTIME_DIR", runtime_.string()},
                  {"WAYLAND_DISPLAY", std::nullopt}};
    weston.err = dir() / "weston-stderr.txt";
    weston_ = std::make_unique<Child>(weston);
    ASSERT_TRUE(
        wait_until([&] { return std::filesystem::exists(runtime_ / kSocket); }, Millis(15000)))
        << "weston did not start: " << read_text(dir() / "weston.log");

    // The present counter's file, mapped here too.
    const std::filesystem::path log_path = dir() / "presents";
    const int fd = ::open(log_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, sizeof(PresentLog)), 0);
    void* p = ::mmap(nullptr, sizeof(PresentLog), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(p, MAP_FAILED);
    presents_ = static_cast<PresentLog*>(p);

    Launch launch;
    launch.argv = program_command();
    launch.cwd = dir();
    launch.env = {{"DISPLAY", std::nullopt},
                  {"SDL_VIDEODRIVER", "wayland"},
                  {"WAYLAND_DISPLAY", kSocket},
                  {"XDG_RUNTIME_DIR", runtime_.string()},
                  {"LD_PRELOAD", PLIMKO_COUNT_PRESENTS},
                  {kPresentLogVariable, log_path.string()},
                  {"ASAN_OPTIONS", asan_options_without_leak_checks()}};
    launch.out = dir() / "stdout.txt";
    launch.err = dir() / "stderr.txt";
    program_ = std::make_unique<Child>(launch);
  }

  void TearDown() override {
    if (HasFailure() && weston_)
      std::cerr << "weston's log:\n" << read_text(dir() / "weston-stderr.txt") << "\n";
    program_.reset();
    weston_.reset();
    if (presents_) ::munmap(presents_, sizeof(PresentLog));
    ProgramOnX::TearDown();
  }

  uint64_t presents() const { return __atomic_load_n(&presents_->presents, __ATOMIC_ACQUIRE); }

  // The compositor's finished repaints between two CLOCK_MONOTONIC_RAW times
  // (the clock of its timeline), from its log once it has ended.
  long repaints_between(int64_t from_ns, int64_t to_ns) {
    std::ifstream log(dir() / "weston.log");
    long count = 0;
    for (std::string line; std::getline(log, line);) {
      if (line.find("\"core_repaint_finished\"") == std::string::npos) continue;
      long long sec = 0, nsec = 0;
      const auto t = line.find("\"T\":[");
      if (t == std::string::npos ||
          std::sscanf(line.c_str() + t + 5, "%lld, %lld", &sec, &nsec) != 2)
        continue;
      const int64_t at = sec * 1000000000 + nsec;
      if (at >= from_ns && at < to_ns) ++count;
    }
    return count;
  }

  Image background_ = test_background();
  Image sheet_ = test_sheet();
  std::filesystem::path runtime_;
  std::unique_ptr<Child> weston_;
  PresentLog* presents_ = nullptr;
};

TEST_F(OnWeston, ShowsThePictureWalksMovesTheDotAndEndsOnAClick) {
  start_on_weston();
  ASSERT_FALSE(HasFailure());
  const Image start = settled_numbers();
  ASSERT_EQ(start.width, kPictureWidth);
  EXPECT_EQ(differences(start, scene_picture(&background_, &sheet_),
                        [](int x, int y) {
                          return (y >= kNumberY && y < kNumberY + kCellHeight) ||
                                 (x < 5 && y < 5);  // the numbers, the dot at 0,0
                        }),
            "");
  EXPECT_STREQ(presents_->renderer, "opengl") << "presented through a renderer";

  // The mouse moves the dot, right and down (weston's x11 backend hands on
  // more motion than the X pointer made, so where exactly is not asked).
  // The mouse is the program's from the first poll after its window has the
  // focus, which may come after the first pictures: motion before is not
  // the program's, so the pointer moves again until the dot does.
  for (int tries = 0; tries < 5; ++tries) {
    move_mouse(2 * 50, 2 * 30);
    const auto dot_moved = [&] {
      Image picture;
      return extract_picture(server_->screenshot(), picture).empty() && picture.at(1, 1) != kCyan;
    };
    if (wait_until(dot_moved, Millis(1000))) break;
  }
  const Image moved =
      settled([](const Image& p) { return p.at(1, 1) != kCyan; }, "the dot moved off the corner");
  ASSERT_EQ(moved.width, kPictureWidth);
  long cyan = 0, sum_x = 0, sum_y = 0;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      if (moved.at(x, y) == kCyan) ++cyan, sum_x += x, sum_y += y;
  ASSERT_GT(cyan, 0) << "no dot";
  EXPECT_GE(sum_x / cyan, 50);
  EXPECT_GE(sum_y / cyan, 30);

  // A held key walks the character: its rows change, nothing else but the
  // numbers and the dot.
  const Image before = settled([](const Image&) { return true; }, "the picture before walking");
  xdotool({"keydown", "Right"});
  std::this_thread::sleep_for(Millis(700));
  xdotool({"keyup", "Right"});
  const Image after = settled([](const Image&) { return true; }, "the picture after walking");
  ASSERT_EQ(after.width, kPictureWidth);
  const Box walk_band{0, kHeroY, kPictureWidth, 47};
  long changed = 0;
  for (int y = walk_band.y; y < walk_band.y + walk_band.height; ++y)
    for (int x = 0; x < kPictureWidth; ++x) changed += after.at(x, y) != before.at(x, y);
  EXPECT_GT(changed, 100) << "the character did not walk on the screen";
  EXPECT_EQ(differences(after, before,
                        [&](int x, int y) {
                          return walk_band.contains(x, y) ||
                                 (y >= kNumberY && y < kNumberY + kCellHeight);
                        }),
            "");

  click_and_expect_status_zero();
  EXPECT_EQ(program_stderr(), "");
  EXPECT_EQ(read_text(dir() / "stdout.txt"), "");
}

// Presents wait for the compositor: over ten seconds the program presents
// as many frames as weston repaints its output, whatever rate weston keeps
// (its x11 backend repaints as fast as its pixman renderer allows, not at
// 60 Hz, so a clock could not match it).
TEST_F(OnWeston, PresentsInStepWithTheCompositorsRepaints) {
  start_on_weston();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(settled_numbers().width, kPictureWidth);
  std::this_thread::sleep_for(Millis(500));

  const int64_t raw_minus_mono = now_ns(CLOCK_MONOTONIC_RAW) - now_ns(CLOCK_MONOTONIC);
  const uint64_t presents_from = presents();
  const int64_t from = now_ns(CLOCK_MONOTONIC);
  std::this_thread::sleep_for(Millis(10000));
  const uint64_t presents_to = presents();
  const int64_t to = now_ns(CLOCK_MONOTONIC);

  click_and_expect_status_zero();
  weston_->stop();  // its log is complete once it has ended
  const long repaints = repaints_between(from + raw_minus_mono, to + raw_minus_mono);
  const long presented = static_cast<long>(presents_to - presents_from);
  EXPECT_GT(repaints, 100) << "weston hardly repainted";
  EXPECT_NEAR(presented, repaints, 5)
      << presented << " presents and " << repaints << " repaints in " << (to - from) / 1e9 << " s";
}

// The compositor going away ends the program, as the X server going away
// does: one line on stderr and a failure status, not a loop presenting to
// nobody.
TEST_F(OnWeston, CompositorKilledUnderItEndsTheProgramWithALine) {
  start_on_weston();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(settled_numbers().width, kPictureWidth);
  ::kill(weston_->pid(), SIGKILL);
  const auto ending = program_->wait_for_end(Millis(5000));
  ASSERT_TRUE(ending) << "still running after the compositor was killed";
  EXPECT_TRUE(ending->exited && ending->code != 0) << ending->describe();
  const std::string err = program_stderr();
  EXPECT_NE(err.find("Wayland connection to plimko-e2e broken"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace e2e
