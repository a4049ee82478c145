// The character's moves on the real program: walking, the jump and the
// in-place animation, read back from screenshots. The tests' own sheet gives
// every frame of every row a colour of its own, so a screenshot tells which
// frame is drawn and where.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "harness.h"
#include "program_on_x.h"
#include "scene.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrameWidth = 23;
constexpr int kFrameHeight = 47;
constexpr int kFramePixels = kFrameWidth * kFrameHeight - 1;  // less the keyed corner

enum Row { InPlace, WalkRight, WalkLeft, Jump };
struct SheetRow {
  int top, frames;
  const char* name;
};
constexpr SheetRow kRows[] = {
    {0, 17, "in-place"}, {94, 8, "walk-right"}, {141, 8, "walk-left"}, {188, 16, "jump"}};

// Blue 0xc0 sets frames apart from the background, whose blue is 0x40..0x70.
constexpr uint32_t kFrameBlue = 0xc0;

constexpr uint32_t frame_colour(int row, int frame) {
  return rgb(0x10 + 8 * frame, 0x20 + 0x40 * row, kFrameBlue);
}

// Height above the start when jump frame j is drawn (j = 16: the jump over).
constexpr int kJumpRise[17] = {0, 4, 8, 12, 16, 20, 24, 25, 26, 25, 24, 20, 16, 12, 8, 4, 0};
constexpr int kJumpWidth = 64;

// Each frame is one colour, less its top-left pixel, which is the key.
Image frame_sheet() {
  Image sheet(17 * kFrameWidth, kRows[Jump].top + kFrameHeight, kOutsideClip);
  for (int r = InPlace; r <= Jump; ++r)
    for (int k = 0; k < kRows[r].frames; ++k)
      for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
          sheet.at(k * kFrameWidth + x, kRows[r].top + y) =
              x == 0 && y == 0 ? kKey : frame_colour(r, k);
  return sheet;
}

struct Pose {
  int row = -1, frame = -1, x = 0, y = 0;
  bool operator==(const Pose&) const = default;
};

std::string describe(const Pose& p) {
  if (p.row < 0) return "nothing";
  return std::string(kRows[p.row].name) + " " + std::to_string(p.frame) + " at (" +
         std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// The one frame drawn whole on the picture, or a complaint.
std::string find_pose(const Image& picture, Pose& pose) {
  struct Seen {
    long count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  };
  std::map<std::pair<int, int>, Seen> frames;
  long stray = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t c = picture.at(x, y);
      if (c == kKey || c == kOutsideClip) ++stray;
      if ((c & 0xff) != kFrameBlue) continue;
      const int r = (static_cast<int>((c >> 8) & 0xff) - 0x20) / 0x40;
      const int k = (static_cast<int>(c >> 16) - 0x10) / 8;
      if (r < 0 || r > Jump || k < 0 || k >= kRows[r].frames || frame_colour(r, k) != c) {
        ++stray;
        continue;
      }
      Seen& s = frames[{r, k}];
      ++s.count;
      s.left = std::min(s.left, x);
      s.top = std::min(s.top, y);
      s.right = std::max(s.right, x);
      s.bottom = std::max(s.bottom, y);
    }
  std::string problems;
  if (stray) problems += std::to_string(stray) + " pixels of the key or of no frame; ";
  if (frames.size() != 1) {
    problems += std::to_string(frames.size()) + " frames drawn:";
    for (const auto& [rk, s] : frames)
      problems += " " + describe({rk.first, rk.second, s.left, s.top}) + " " +
                  std::to_string(s.count) + " px;";
    return problems;
  }
  const auto& [rk, s] = *frames.begin();
  pose = {rk.first, rk.second, s.left, s.top};
  if (s.count != kFramePixels || s.right - s.left + 1 != kFrameWidth ||
      s.bottom - s.top + 1 != kFrameHeight)
    problems += describe(pose) + " not whole: " + std::to_string(s.count) + " pixels in " +
                std::to_string(s.right - s.left + 1) + "x" + std::to_string(s.bottom - s.top + 1);
  return problems;
}

// One screenshot: the frame drawn, and the numbers printed above it.
struct Look {
  std::string problems;
  Pose pose;
  int hero_x = -1, hero_y = -1, frame = -1;  // as printed
  Image picture;
};

std::string describe(const Look& l) {
  return describe(l.pose) + ", printed x " + std::to_string(l.hero_x) + " y " +
         std::to_string(l.hero_y) + " frame " + std::to_string(l.frame) +
         (l.problems.empty() ? "" : "; " + l.problems);
}

std::string trace(const std::vector<Look>& looks) {
  std::string text;
  for (const Look& l : looks) text += "\n  " + describe(l);
  return text;
}

// The first few complaints about the looks, each with what was seen.
std::string complaints(const std::vector<Look>& looks,
                       const std::function<std::string(const Look&)>& check) {
  std::string text;
  int count = 0;
  for (const Look& l : looks) {
    const std::string problem = check(l);
    if (problem.empty()) continue;
    if (count++ < 5) text += problem + " (" + describe(l) + "); ";
  }
  return count ? std::to_string(count) + " bad looks: " + text : "";
}

// Printed numbers agree with the drawing.
std::string printed_mismatch(const Look& l, bool frame_too = true) {
  if (!l.problems.empty()) return "unreadable";
  if (l.hero_x != l.pose.x || l.hero_y != l.pose.y) return "printed position differs";
  if (frame_too && l.frame != l.pose.frame) return "printed frame differs";
  return "";
}

constexpr Pose kRest{InPlace, 0, kHeroX, kHeroY};

class CharacterOnX : public ProgramOnX {
 protected:
  // The program on its own display, the digit shapes learnt from the mouse's
  // numbers, the dot left clear of everywhere the character goes.
  void start() {
    write_bmp(dir() / "plimko1.png", frame_sheet());
    write_bmp(dir() / "plimko pic.png", test_background());
    ProgramOnX::start();

    const Image first = settled(
        [](const Image& p) {
          Pose pose;
          return find_pose(p, pose).empty() && pose == kRest && p.at(0, 0) == kCyan;
        },
        "the rest pose");
    for (auto [x, text] : {std::pair{kNumberX[0], "147"},
                           {kNumberX[1], "144"},
                           {kNumberX[3], "0"},
                           {kNumberX[4], "0"},
                           {kNumberX[5], "0"}})
      ASSERT_EQ(digits_.learn(first, x, text), "");
    for (auto [dx, dy, x, y] : {std::array{123, 45, 123, 45}, {-56, 44, 67, 89}}) {
      xdotool({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
      const Image p = settled([&](const Image& p) { return p.at(x, y) == kCyan; }, "the dot");
      ASSERT_EQ(digits_.learn(p, kNumberX[3], std::to_string(x)), "");
      ASSERT_EQ(digits_.learn(p, kNumberX[4], std::to_string(y)), "");
    }
    ASSERT_EQ(digits_.known(), 10u);
    ASSERT_EQ(digits_.ambiguities(), "");
  }

  void TearDown() override {
    keys_.reset();
    ProgramOnX::TearDown();
  }

  Image picture() {
    Image p;
    const Image screen = server_->screenshot();
    const std::string problems = extract_picture(screen, p);
    last_screen_ = screen;
    if (!problems.empty()) ADD_FAILURE() << problems;
    return p;
  }

  Look look() {
    Look l;
    l.picture = picture();
    l.problems = find_pose(l.picture, l.pose);
    int* numbers[] = {&l.hero_x, &l.hero_y, &l.frame};
    for (int i : {0, 1, 2}) {
      const int x = kNumberX[i == 2 ? 5 : i];
      const std::string text = digits_.read(l.picture, x);
      if (text.empty() || text.find('?') != std::string::npos)
        l.problems += "number at x=" + std::to_string(x) + " reads \"" + text + "\"; ";
      else
        *numbers[i] = std::stoi(text);
    }
    return l;
  }

  // Screenshots as fast as they come until done() holds; false on timeout.
  bool watch(std::vector<Look>& looks, const std::function<bool(const Look&)>& done,
             Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      looks.push_back(look());
      if (done && done(looks.back())) return true;
      std::this_thread::sleep_for(Millis(2));
    }
    return false;
  }

  void watch_for(std::vector<Look>& looks, Millis how_long) { watch(looks, nullptr, how_long); }

  // A look that two screenshots 200 ms apart agree on: nothing moves.
  Look still() {
    Look l;
    const bool ok = wait_until(
        [&] {
          const Image before = picture();
          std::this_thread::sleep_for(Millis(200));
          l = look();
          return l.picture == before;
        },
        Millis(5000), Millis(0));
    EXPECT_TRUE(ok) << "still moving: " << describe(l);
    return l;
  }

  // Keys pressed and released by an xdotool running alongside the screenshots.
  void tap(const std::vector<std::string>& keys) {
    Launch launch;
    // No delay between the keys: both are down before the program's next poll.
    launch.argv = {"xdotool", "keydown", "--delay", "0"};
    launch.argv.insert(launch.argv.end(), keys.begin(), keys.end());
    for (const char* word : {"sleep", "0.1", "keyup", "--delay", "0"}) launch.argv.push_back(word);
    launch.argv.insert(launch.argv.end(), keys.begin(), keys.end());
    launch.env = {{"DISPLAY", server_->display()}};
    keys_ = std::make_unique<Child>(launch);
  }

  void expect_tap_done() {
    const auto ending = keys_->wait_for_end(Millis(5000));
    ASSERT_TRUE(ending);
    EXPECT_TRUE(ending->exited && ending->code == 0) << "xdotool: " << ending->describe();
  }

  std::unique_ptr<Child> keys_;
  Digits digits_;
};

struct WalkCase {
  const char* key;
  int direction;  // +1 right, -1 left
  Row row;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
  *os << c.key;
}

class CharacterWalks : public CharacterOnX, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(CharacterWalks, HeldKeyMovesAPixelPerFrameThroughItsRowAndStopsOnRelease) {
  const WalkCase& c = GetParam();
  start();
  ASSERT_FALSE(HasFailure());
  std::vector<Look> looks;
  xdotool({"keydown", c.key});
  watch_for(looks, Millis(1000));  // held about a second
  xdotool({"keyup", c.key});
  const Look end = still();
  looks.push_back(end);

  // A walk frame lasts four steps of a pixel each, counted from the start
  // (tick 0); the left row plays from its last frame down.
  std::set<int> frames;
  const std::string bad = complaints(looks, [&](const Look& l) -> std::string {
    if (auto m = printed_mismatch(l); !m.empty()) return m;
    const int steps = c.direction * (l.pose.x - kHeroX);
    if (steps == 0) return l.pose == kRest ? "" : "not the rest pose";
    const int advanced = steps / 4 % 8;
    const Pose want{c.row, c.direction > 0 ? advanced : (8 - advanced) % 8, l.pose.x, kHeroY};
    if (steps < 0 || l.pose != want) return "wanted " + describe(want);
    frames.insert(l.pose.frame);
    return "";
  });
  EXPECT_EQ(bad, "") << trace(looks);
  EXPECT_GT(c.direction * (end.pose.x - kHeroX), 30) << describe(end);
  EXPECT_GE(frames.size(), 3u) << "walk frames seen while moving" << trace(looks);
}

INSTANTIATE_TEST_SUITE_P(Keys, CharacterWalks,
                         ::testing::Values(WalkCase{"Right", 1, WalkRight},
                                           WalkCase{"Left", -1, WalkLeft}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST_F(CharacterOnX, RightAndUpJumpAlongTheArcSixtyFourToTheRight) {
  start();
  ASSERT_FALSE(HasFailure());
  std::vector<Look> looks;
  tap({"Right", "Up"});
  // Over: the last jump frame stays drawn while the frame number is back at 0.
  const bool over = watch(
      looks,
      [](const Look& l) {
        return l.problems.empty() && l.pose.row == Jump && l.pose.frame == 15 && l.frame == 0;
      },
      Millis(5000));
  expect_tap_done();
  const Look end = still();
  ASSERT_TRUE(over) << trace(looks);
  looks.push_back(end);

  // Right may have been seen alone for a step or two before Up.
  const int take_off = end.pose.x - kJumpWidth;
  EXPECT_GE(take_off, kHeroX);
  EXPECT_LE(take_off, kHeroX + 10);
  EXPECT_EQ(end.pose, (Pose{Jump, 15, take_off + kJumpWidth, kHeroY}));
  EXPECT_EQ(end.frame, 0);

  int top = kHeroY;
  std::set<int> jump_frames;
  const std::string bad = complaints(looks, [&](const Look& l) -> std::string {
    const Pose& p = l.pose;
    const bool landed = p.row == Jump && p.frame == 15 && l.frame == 0;
    if (auto m = printed_mismatch(l, !landed); !m.empty()) return m;
    top = std::min(top, p.y);
    if (p == kRest) return "";
    if (p.row == WalkRight)
      return p.x > kHeroX && p.x <= take_off && p.frame == (p.x - kHeroX) / 4 % 8
                 ? ""
                 : "not a step of the walk before it";
    if (p.row != Jump) return "not jumping";
    jump_frames.insert(p.frame);
    const int j = landed ? 16 : p.frame;
    const Pose want{Jump, p.frame, take_off + 4 * j, kHeroY - kJumpRise[j]};
    return p == want ? "" : "off the arc, wanted " + describe(want);
  });
  EXPECT_EQ(bad, "") << trace(looks);
  EXPECT_LT(top, kHeroY) << "never seen in the air" << trace(looks);
  EXPECT_GE(jump_frames.size(), 3u) << trace(looks);
}

TEST_F(CharacterOnX, UpAlonePlaysTheInPlaceAnimationOnceAndEndsOnTheRestPose) {
  start();
  ASSERT_FALSE(HasFailure());
  std::vector<Look> looks;
  tap({"Up"});
  bool started = false;
  const bool over = watch(
      looks,
      [&](const Look& l) {
        started = started || (l.problems.empty() && l.pose.frame > 0);
        return started && l.problems.empty() && l.pose == kRest;
      },
      Millis(5000));
  expect_tap_done();
  const Look end = still();
  ASSERT_TRUE(over) << trace(looks);
  looks.push_back(end);

  // Frames only go up while it plays, and it plays once.
  enum { Before, Playing, After } phase = Before;
  int last = 0;
  std::set<int> frames;
  const std::string bad = complaints(looks, [&](const Look& l) -> std::string {
    if (auto m = printed_mismatch(l); !m.empty()) return m;
    const Pose& p = l.pose;
    if (p.row != InPlace || p.x != kHeroX || p.y != kHeroY) return "not in place";
    if (p.frame > 0) {
      if (phase == After) return "played again";
      if (p.frame < last) return "went back";
      phase = Playing;
      frames.insert(p.frame);
    } else if (phase == Playing) {
      phase = After;
    }
    last = p.frame;
    return "";
  });
  EXPECT_EQ(bad, "") << trace(looks);
  EXPECT_GE(frames.size(), 2u) << "frames seen playing" << trace(looks);
  EXPECT_EQ(end.pose, kRest);
  EXPECT_EQ(end.frame, 0);
}

}  // namespace
}  // namespace e2e
