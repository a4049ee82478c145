// The mouse on a screen where the picture is scaled up: motion arrives in
// window pixels and moves the dot by whole picture pixels, with what is left
// of a picture pixel kept on each axis for the next motion; and the middle
// button, which is not one of the two that end the demo.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "program_on_x.h"
#include "scene.h"

namespace e2e {
namespace {

struct ScaledScreen {
  const char* name;
  int width, height;
  int scale;  // window pixels per picture pixel there
};

void PrintTo(const ScaledScreen& s, std::ostream* os) {
  *os << s.name;
}

// The centre of the cyan pixels' bounding box. Nothing else in the scene is
// cyan and the dot is a disc, so away from the picture's edges this is where
// the program has the mouse.
std::optional<std::pair<int, int>> dot_centre(const Image& picture) {
  int left = picture.width, right = -1, top = picture.height, bottom = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.at(x, y) == kCyan) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return std::nullopt;
  return std::pair{(left + right) / 2, (top + bottom) / 2};
}

std::string describe(const std::optional<std::pair<int, int>>& at) {
  return at ? std::to_string(at->first) + "," + std::to_string(at->second) : "nowhere";
}

class ScaledInput : public ProgramOnX, public ::testing::WithParamInterface<ScaledScreen> {
 protected:
  void SetUp() override {
    const ScaledScreen& screen = GetParam();
    ASSERT_EQ(placement_on(screen.width, screen.height).scale, screen.scale);
    write_bmp(dir() / "plimko1.png", sheet_);
    write_bmp(dir() / "plimko pic.png", background_);
    start({}, screen.width, screen.height);
    settled_dot(0, 0);  // the program runs and has the mouse
  }

  // Whether the dot settles at (x, y), exactly, and drawn whole: away from
  // the edges. A failure says where it is instead.
  bool dot_settles_at(int x, int y) {
    const auto here = [&](const Image& p) { return dot_centre(p) == std::pair{x, y}; };
    const Image picture =
        settled(here, "the dot at " + std::to_string(x) + "," + std::to_string(y));
    if (!picture.width) {
      if (Image last; extract_picture(last_screen_, last).empty())
        ADD_FAILURE() << "the dot is at " << describe(dot_centre(last));
      return false;
    }
    EXPECT_EQ(dot_problems(picture, scene_, x, y), "");
    return true;
  }

  int scale() const { return GetParam().scale; }

  Image background_ = test_background();
  Image sheet_ = test_sheet();
  Image scene_ = scene_picture(&background_, &sheet_);
};

TEST_P(ScaledInput, DiagonalStepsOfOddSizesMoveTheDotByTheirSumOverTheScaleOnEachAxis) {
  // Window pixels. Within each group every step leaves a part of a picture
  // pixel on one axis or both, and each axis's sum is a multiple of 6: at
  // either scale the dot must then be exactly that sum over the scale further
  // on, none of it lost, none of it passed from one axis to the other.
  struct Group {
    std::vector<std::pair<int, int>> steps;
    const char* why;
  };
  const Group groups[] = {
      {{{3, 1}, {1, 3}, {-5, 7}, {7, -5}}, "mixed directions, sums 6,6"},
      {{{5, 1}, {1, 5}, {3, -3}, {-3, 9}}, "sums 6,12: the axes differ"},
      {{{-7, -1}, {-1, -7}, {-3, 1}, {-1, -5}}, "back up and left, sums -12,-12"},
      {{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, "steps smaller than a picture pixel"},
  };
  // Into the middle first, clear of the edges where the dot is held.
  int x = 120, y = 90;
  move_mouse(x * scale(), y * scale());
  ASSERT_TRUE(dot_settles_at(x, y));
  for (const Group& group : groups) {
    SCOPED_TRACE(group.why);
    int sum_x = 0, sum_y = 0;
    for (auto [dx, dy] : group.steps) {
      move_mouse(dx, dy);
      sum_x += dx;
      sum_y += dy;
    }
    x += sum_x / scale();
    y += sum_y / scale();
    if (!dot_settles_at(x, y)) return;  // the groups after would only repeat it
  }
}

TEST_P(ScaledInput, MiddleButtonLeavesTheDemoRunningAndALeftClickEndsIt) {
  click(2);  // X's middle button, held for several frames
  if (const auto ending = program_->wait_for_end(Millis(700)))
    FAIL() << "ended on the middle button: " << ending->describe();
  // Still drawing and still following the mouse.
  move_mouse(40 * scale(), 30 * scale());
  EXPECT_TRUE(dot_settles_at(40, 30));
  click_and_expect_status_zero();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScaledInput,
                         ::testing::Values(ScaledScreen{"700x500Scale2", 700, 500, 2},
                                           ScaledScreen{"1000x740Scale3", 1000, 740, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
