// Animation timing as the screen shows it: the whole frame loop runs on the
// software core and every presented frame is read back from its pixels.
#include <optional>

#include "demo_fixture.h"

namespace plimko {
namespace {

constexpr int Up = 200, Right = 205;

// Sheet rows by the red channel the test sheet gives them.
enum Row { kInPlace = 1, kWalkRight = 3, kWalkLeft = 4, kJump = 5 };

struct Shown {
  int row, frame, x, y;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "{row " << s.row << ", frame " << s.frame << " at " << s.x << "," << s.y << "}";
}

// Finds the character in a presented frame. The test sheet's figure pixels
// carry (row + 1) * 16 in red, the frame number in green and their own row
// within the frame (3..46) in blue, which no background pixel has.
std::optional<Shown> find_character(const Surface& f) {
  std::optional<Shown> found;
  int min_x = f.width;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const uint32_t p = f.row(y)[x];
      const int r = static_cast<int>(p >> 20), b = static_cast<int>(p & 0xFF);
      if ((p & 0x0F0000) != 0 || r < 1 || r > 5 || b < 3 || b > 46) continue;
      if (!found) found = Shown{r, static_cast<int>((p >> 8) & 0xFF), 0, y - b};
      min_x = std::min(min_x, x);
    }
  }
  if (found) found->x = min_x - 4;  // the figure starts 4 pixels into its frame
  return found;
}

class ScreenTiming : public testing::DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    write_images();
    ASSERT_TRUE(start_up());
  }
  // One loop iteration with the keys held during its mode step; returns what
  // its composition presented.
  Shown iterate(std::initializer_list<int> keys = {}) {
    fake::window().keys = {};
    for (int k : keys) fake::window().keys[k] = true;
    run_iteration();
    const std::optional<Shown> s = find_character(last_frame());
    EXPECT_TRUE(s.has_value());
    return s.value_or(Shown{});
  }
  // Walks right for t steps so that t is carried into the next mode.
  void carry_tick(int t) {
    for (int i = 0; i < t; ++i) iterate({Right});
    ASSERT_EQ(demo.tick, t);
  }
};

// Run-length of the frames shown, as (frame, count) pairs of one row.
std::vector<std::pair<int, int>> runs(const std::vector<Shown>& shown, int row) {
  std::vector<std::pair<int, int>> out;
  for (const Shown& s : shown) {
    if (s.row != row) break;
    if (!out.empty() && out.back().first == s.frame)
      ++out.back().second;
    else
      out.emplace_back(s.frame, 1);
  }
  return out;
}

TEST_F(ScreenTiming, FirstFrameShowsTheRestPoseAtTheStart) {
  EXPECT_EQ(iterate(), (Shown{kInPlace, 0, 147, 144}));
}

TEST_F(ScreenTiming, InPlaceFrameZeroShowsThreeMinusTTimesTheOthersFour) {
  for (int t = 0; t <= 3; ++t) {
    SCOPED_TRACE(t);
    fake::reset();
    ASSERT_TRUE(start_up());
    carry_tick(t);
    iterate({Up});
    std::vector<Shown> shown;
    for (int i = 0; i < 3 - t + 16 * 4 + 3; ++i) shown.push_back(iterate());
    std::vector<std::pair<int, int>> want;
    if (t < 3) want.emplace_back(0, 3 - t);
    for (int k = 1; k <= 16; ++k) want.emplace_back(k, 4);
    want.emplace_back(0, 3);  // back on the rest pose, which stays
    EXPECT_EQ(runs(shown, kInPlace), want);
    for (const Shown& s : shown) EXPECT_EQ(s.x, 147 + t);
  }
}

TEST_F(ScreenTiming, JumpFrameZeroShowsThreeMinusTTimesTheOthersThree) {
  // Where each jump frame is drawn: the arc moves the character when a frame
  // ends, so frame k stands where the first k moves left it.
  const int dy[16] = {-4, -4, -4, -4, -4, -4, -1, -1, 1, 1, 4, 4, 4, 4, 4, 4};
  for (int t = 0; t <= 3; ++t) {
    SCOPED_TRACE(t);
    fake::reset();
    ASSERT_TRUE(start_up());
    carry_tick(t);
    const Shown before = iterate();  // what stands there before the jump
    iterate({Right, Up});            // the mode step starts the jump
    // The first jump step's iteration still shows the previous clip there.
    EXPECT_EQ(iterate(), before);
    std::vector<Shown> shown;
    for (int i = 0; i < 3 - t + 15 * 3 + 5; ++i) shown.push_back(iterate());
    std::vector<std::pair<int, int>> want;
    if (t < 3) want.emplace_back(0, 3 - t);
    for (int k = 1; k <= 14; ++k) want.emplace_back(k, 3);
    want.emplace_back(15, 3 + 5);  // the last jump frame stays after the jump
    EXPECT_EQ(runs(shown, kJump), want);
    for (const Shown& s : shown) {
      int x = before.x, y = before.y;
      for (int k = 0; k < s.frame; ++k) x += 4, y += dy[k];
      if (&s >= &shown[3 - t + 15 * 3]) x += 4, y += dy[15];  // the jump has ended
      EXPECT_EQ((std::pair{s.x, s.y}), (std::pair{x, y})) << s;
    }
    EXPECT_EQ(shown.back().y, before.y);
    EXPECT_EQ(shown.back().x, before.x + 64);
  }
}

TEST_F(ScreenTiming, WalkingRightShowsEachFrameFourTimesAndMovesEveryFrame) {
  std::vector<Shown> shown;
  for (int i = 0; i < 40; ++i) shown.push_back(iterate({Right}));
  // The first frame presented still shows the rest pose.
  EXPECT_EQ(shown[0], (Shown{kInPlace, 0, 147, 144}));
  shown.erase(shown.begin());
  std::vector<std::pair<int, int>> want = {{0, 3}};
  for (int k = 1; k <= 7; ++k) want.emplace_back(k, 4);
  want.emplace_back(0, 4);  // wrapped 7 -> 0
  want.emplace_back(1, 4);
  EXPECT_EQ(runs(shown, kWalkRight), want);
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].x, 148 + static_cast<int>(i));
}

}  // namespace
}  // namespace plimko
