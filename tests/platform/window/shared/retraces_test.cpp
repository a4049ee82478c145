// For how many retraces each frame stays up, whatever the display's rate.
#include "window/shared/retraces.h"

#include <gtest/gtest.h>

namespace plimko::window {
namespace {

TEST(Retraces, PerFrameKeepTheLoopNearSixtyHertz) {
  struct Case {
    double refresh_hz;
    int n;
  };
  const Case cases[] = {
      {0, 1},   {-5, 1},        {30, 1},  {59.94, 1}, {60, 1},  {75, 1},  {80, 1},  // tie: faster
      {85, 2},  {90, 2},        {100, 2}, {120, 2},   {144, 2}, {165, 3}, {240, 4},
      {360, 6}, {1e300, 16667},
  };
  for (const Case& c : cases) EXPECT_EQ(retraces_per_frame(c.refresh_hz), c.n) << c.refresh_hz;
  // Any rate from 48 Hz up ends up between 40 and 90 frames a second (just
  // over 80 Hz halves to just over 40, nearer 60 than 80 is).
  for (double hz = 48; hz <= 500; hz += 0.5) {
    const double loop = hz / retraces_per_frame(hz);
    EXPECT_GT(loop, 40.0) << hz;
    EXPECT_LE(loop, 90.0) << hz;
  }
}

}  // namespace
}  // namespace plimko::window
