// The program on X screens of each colour depth, past the first frame: a
// held key walks the character on the screen, not just in the program's
// state, and the loop keeps to the display's rate rather than spinning.
//
// 15 and 16 bits get their pixels converted by SDL, 30 bits (deep colour)
// has no window surface at all and goes through a renderer; 24 bits is the
// plain path, here as the reference.
#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "program_on_x.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A full-HD screen: the picture at scale 4, the size at which converting
// whole frames used to take longer than a quarter of the period.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// The character's sprite, and the rows it walks along.
constexpr int kSpriteWidth = 23;
constexpr int kSpriteHeight = 47;
// The rate the program paces to on Xvfb.
constexpr double kFramesPerSecond = 60.0;

// User plus system CPU time of a process, in seconds; negative when it
// cannot be read.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return -1;
  std::istringstream fields(text.substr(end_of_name + 2));
  std::string field;
  long long utime = -1, stime = -1;
  // After the name: state is field 3, utime 14, stime 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  if (utime < 0 || stime < 0) return -1;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class DisplayDepth : public ProgramOnX, public ::testing::WithParamInterface<int> {
 protected:
  // At 30 bits the picture goes through Mesa's OpenGL.
  Env env() const {
    if (GetParam() != 30) return {};
    return {{"ASAN_OPTIONS", asan_options_without_leak_checks()}};
  }

  Image picture() {
    Image p;
    last_screen_ = server_->screenshot();
    const std::string problems = extract_picture(last_screen_, p);
    if (!problems.empty()) ADD_FAILURE() << problems;
    return p;
  }

  // The start-up picture with the character at rest, and every digit's
  // shape learnt from the mouse's numbers.
  Image start_and_learn_digits() {
    write_bmp(dir() / "plimko1.png", test_sheet());
    write_bmp(dir() / "plimko pic.png", test_background());
    start(env(), kScreenWidth, kScreenHeight, GetParam());
    const Image first = settled_numbers();
    if (first.width == 0) return first;
    for (auto [x, text] : {std::pair{kNumberX[0], "147"}, {kNumberX[1], "144"}, {kNumberX[3], "0"}})
      EXPECT_EQ(digits_.learn(first, x, text), "");
    // Screen pixels are four picture pixels each at this size.
    for (auto [dx, dy, x, y] : {std::array{123, 45, 123, 45}, {-56, 44, 67, 89}}) {
      move_mouse(4 * dx, 4 * dy);
      const Image p = settled_dot(x, y);
      EXPECT_EQ(digits_.learn(p, kNumberX[3], std::to_string(x)), "");
      EXPECT_EQ(digits_.learn(p, kNumberX[4], std::to_string(y)), "");
    }
    EXPECT_EQ(digits_.known(), 10u);
    return settled([](const Image&) { return true; }, "the picture with the dot at 67,89");
  }

  int hero_x(const Image& p) {
    const std::string text = digits_.read(p, kNumberX[0]);
    if (text.empty() || text.find('?') != std::string::npos) {
      ADD_FAILURE() << "heroX reads \"" << text << "\"";
      return -1;
    }
    return std::stoi(text);
  }

  Digits digits_;
};

TEST_P(DisplayDepth, HeldKeyWalksTheCharacterOnScreenAtTheDisplaysRate) {
  const Image before = start_and_learn_digits();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(hero_x(before), kHeroX);

  const Clock::time_point pressed = Clock::now();
  xdotool({"keydown", "Right"});
  std::this_thread::sleep_for(Millis(1000));
  xdotool({"keyup", "Right"});
  const double held = std::chrono::duration<double>(Clock::now() - pressed).count();
  const Image after = settled([](const Image&) { return true; }, "the picture after the walk");
  ASSERT_EQ(after.width, kPictureWidth);

  // A pixel a frame while held: it walked, and not at hundreds of frames a
  // second (a bound above only, so a slow machine cannot fail it).
  const int walked = hero_x(after) - kHeroX;
  EXPECT_GT(walked, 0) << "heroX did not move";
  EXPECT_LE(walked, held * kFramesPerSecond * 1.3 + 5)
      << "walked " << walked << " pixels in " << held << " s: frames come faster than 60 a second";

  // On the screen: the character's row changed where it stood and where it
  // went, and nothing else but the numbers did.
  const Box start_box{kHeroX, kHeroY, kSpriteWidth, kSpriteHeight};
  const Box end_box{kHeroX + walked, kHeroY, kSpriteWidth, kSpriteHeight};
  const Box numbers{0, kNumberY, kPictureWidth, kCellHeight};
  const Box walk_band{0, kHeroY, kPictureWidth, kSpriteHeight};
  const auto changed_in = [&](const Box& box) {
    long count = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
      for (int x = box.x; x < box.x + box.width && x < kPictureWidth; ++x)
        if (after.at(x, y) != before.at(x, y)) ++count;
    return count;
  };
  EXPECT_GT(changed_in(start_box), kSpriteWidth * kSpriteHeight / 4) << "where it stood";
  if (walked > 0 && kHeroX + walked < kPictureWidth) {
    EXPECT_GT(changed_in(end_box), 0) << "where it went";
  }
  EXPECT_EQ(
      differences(after, before,
                  [&](int x, int y) { return numbers.contains(x, y) || walk_band.contains(x, y); }),
      "");

  click_and_expect_status_zero();
  EXPECT_EQ(program_stderr(), "");
}

TEST_P(DisplayDepth, IdleLoopStaysWellUnderACore) {
  write_bmp(dir() / "plimko1.png", test_sheet());
  write_bmp(dir() / "plimko pic.png", test_background());
  start(env(), kScreenWidth, kScreenHeight, GetParam());
  ASSERT_EQ(settled_numbers().width, kPictureWidth);

  // Two seconds of frames with nothing changing: paced to the display, the
  // loop sleeps most of the time. Generous, so a busy machine cannot fail it.
  const Clock::time_point from = Clock::now();
  const double cpu_from = cpu_seconds(program_->pid());
  std::this_thread::sleep_for(Millis(2000));
  const double cpu_to = cpu_seconds(program_->pid());
  const double elapsed = std::chrono::duration<double>(Clock::now() - from).count();
  ASSERT_GE(cpu_from, 0);
  ASSERT_GE(cpu_to, 0);
  EXPECT_LT((cpu_to - cpu_from) / elapsed, 0.5)
      << (cpu_to - cpu_from) << " s of CPU in " << elapsed << " s";

  ASSERT_TRUE(program_->running());
  click_and_expect_status_zero();
}

INSTANTIATE_TEST_SUITE_P(Depths, DisplayDepth, ::testing::Values(15, 16, 24, 30),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Bit";
                         });

}  // namespace
}  // namespace e2e
