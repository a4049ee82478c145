// Window-pixel motion as whole picture pixels, what is left kept.
#include "window/shared/motion.h"

#include <gtest/gtest.h>

#include <climits>

namespace plimko::window {
namespace {

TEST(PictureMotion, WholePicturePixelsWithTheRestKept) {
  struct Step {
    int delta, want;
  };
  // Scale 4: single pixels add up, a change of direction pays back what was
  // kept, and large moves divide exactly.
  const Step steps[] = {{1, 0},  {1, 0},   {1, 0},       {1, 1}, {3, 0},
                        {-5, 0}, {-2, -1}, {-400, -100}, {7, 1}, {1, 1}};
  int left_over = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(picture_motion(s.delta, 4, &left_over), s.want) << "delta " << s.delta;
  }
  EXPECT_EQ(left_over, 0);
  // Scale 1 (and nonsense scales) pass motion through, extremes included.
  for (int scale : {1, 0, -3}) {
    left_over = 0;
    EXPECT_EQ(picture_motion(INT_MAX, scale, &left_over), INT_MAX);
    EXPECT_EQ(picture_motion(INT_MIN, scale, &left_over), INT_MIN);
    EXPECT_EQ(left_over, 0);
  }
}

}  // namespace
}  // namespace plimko::window
