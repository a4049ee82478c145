// The web layer's pacing, fed made-up animation-frame timestamps: the n of
// present_frame's rule (plimko/platform.h, step 5) at each common refresh
// rate, through jitter, missed frames and a hidden page, and the frames each
// picture then stays up.
#include "window/web/web_pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace plimko::window::web {
namespace {

// The rates and their n, as the header gives them.
struct Rate {
  double hz;
  int n;
};
constexpr Rate kRates[] = {{60, 1}, {75, 1}, {90, 2}, {120, 2}, {144, 2}, {165, 3}, {240, 4}};

// What is added to the timestamp of frame k, in ms.
using Jitter = std::function<double(int)>;

struct Pattern {
  const char* name;
  Jitter jitter;
};

// A fixed pseudo-random number in [-1, 1] for each frame.
double noise(int k) {
  uint32_t x = static_cast<uint32_t>(k) * 2654435761u + 12345u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return x / 4294967295.0 * 2 - 1;
}

// Timestamps exact; cut to whole milliseconds, as browsers coarsen them;
// late and early by a millisecond in turn (the worst for any one interval:
// 2 ms off); off by up to a millisecond at random.
const Pattern kPatterns[] = {
    {"exact", [](int) { return 0.0; }},
    {"whole ms", nullptr},
    {"alternating +-1 ms", [](int k) { return k % 2 ? 1.0 : -1.0; }},
    {"random +-1 ms", noise},
};
// Where single frames must be told from missed ones: an interval 2 ms off is
// half a period at 240 Hz, where a late frame and a missed one look alike.
// Timestamps at most half a millisecond off, or cut to whole ones, leave
// them a quarter of a period apart.
const Pattern kFramePatterns[] = {
    kPatterns[0],
    kPatterns[1],
    {"random +-0.5 ms", [](int k) { return noise(k) / 2; }},
};

double timestamp(double hz, int k, const Pattern& pattern) {
  const double exact = 1000.0 + k * 1000.0 / hz;
  return pattern.jitter ? exact + pattern.jitter(k) : std::floor(exact);
}

std::string named(const Rate& rate, const Pattern& pattern) {
  return std::to_string(static_cast<int>(rate.hz)) + " Hz, " + pattern.name;
}

// Within the two ends' jitter (2 ms) spread over the intervals kept.
void expect_period_near(const Pacing& pacing, double hz, const std::string& what) {
  EXPECT_NEAR(pacing.period_ms, 1000.0 / hz, 2.0 / kIntervalsKept + 1e-9) << what;
}

TEST(WebPacing, TheRuleHoldsAtEachRate) {
  for (const Rate& rate : kRates)
    for (const Pattern& pattern : kPatterns) {
      const bool alternating = &pattern == &kPatterns[2];
      Pacing pacing;
      // At open the layer waits for 8 frames, and estimates from them: 7
      // intervals are enough but for the worst jitter at 240 Hz (n = 3 until
      // more come). Once all the intervals kept are in, the n holds at every
      // frame.
      for (int k = 0; k < 8; ++k) add_frame(&pacing, timestamp(rate.hz, k, pattern));
      if (!alternating) {
        EXPECT_EQ(pacing.retraces, rate.n) << named(rate, pattern) << ", at open";
      }
      for (int k = 8; k < 100; ++k) {
        add_frame(&pacing, timestamp(rate.hz, k, pattern));
        if (k >= 8 + kIntervalsKept) {
          ASSERT_EQ(pacing.retraces, rate.n) << named(rate, pattern) << ", frame " << k;
        }
      }
      expect_period_near(pacing, rate.hz, named(rate, pattern));
      EXPECT_EQ(frame_period(pacing).count(), std::lround(rate.n * pacing.period_ms * 1000.0))
          << named(rate, pattern);
    }
}

TEST(WebPacing, UnknownUntilEnoughFrames) {
  Pacing pacing;
  EXPECT_EQ(frame_period(pacing), std::chrono::microseconds(16667));
  for (int k = 0; k < kIntervalsNeeded; ++k) add_frame(&pacing, k * 1000.0 / 240);
  EXPECT_EQ(pacing.retraces, 1);  // an unknown rate counts as n = 1
  EXPECT_EQ(frame_period(pacing), std::chrono::microseconds(16667));
  add_frame(&pacing, kIntervalsNeeded * 1000.0 / 240);
  EXPECT_EQ(pacing.retraces, 4);
}

// Frames the browser skipped: an interval of two or three periods counts as
// that many, so the rate stays the display's, not half of it.
TEST(WebPacing, MissedFramesLeaveTheRate) {
  for (const Rate& rate : kRates)
    for (const Pattern& pattern : kFramePatterns) {
      Pacing pacing;
      int k = 0;
      for (int frame = 0; frame < 60; ++frame) {
        // Every fourth frame comes one or two refreshes late.
        k += frame % 4 == 3 ? 2 + frame % 8 / 4 : 1;
        add_frame(&pacing, timestamp(rate.hz, k, pattern));
      }
      EXPECT_EQ(pacing.retraces, rate.n) << named(rate, pattern);
      expect_period_near(pacing, rate.hz, named(rate, pattern));
    }
}

// A hidden page has no frames: the wait gives up (add_gap), and the first
// interval after it spans the whole time away. Or the page shows again
// before the wait gives up, and one interval is 150 ms long.
TEST(WebPacing, AHiddenPageLeavesTheRate) {
  for (const Rate& rate : kRates)
    for (const bool gave_up : {true, false}) {
      const std::string what = std::to_string(static_cast<int>(rate.hz)) +
                               (gave_up ? " Hz, hidden 5 s" : " Hz, hidden 150 ms");
      const Pattern& pattern = kPatterns[3];
      Pacing pacing;
      for (int k = 0; k < 30; ++k) add_frame(&pacing, timestamp(rate.hz, k, pattern));
      picture_shown(&pacing);
      const double away_ms = gave_up ? 5000 : 150;
      if (gave_up) add_gap(&pacing);
      const int back = 30 + static_cast<int>(away_ms * rate.hz / 1000);
      add_frame(&pacing, timestamp(rate.hz, back, pattern));
      EXPECT_TRUE(picture_due(pacing)) << what << ": the picture after the gap waits";
      for (int k = back + 1; k < back + 4; ++k) {
        add_frame(&pacing, timestamp(rate.hz, k, pattern));
        EXPECT_EQ(pacing.retraces, rate.n) << what;
      }
      expect_period_near(pacing, rate.hz, what);
    }
}

// The layer's show() against a display refreshing at `hz`: the program takes
// `work_ms` over each picture, then waits for animation frames (the first
// after it is done) until the picture is due, at most n of them, as
// web_present.cpp does. The frames each picture stayed up, after the first
// few.
std::vector<int> frames_up(double hz, double work_ms, const Pattern& pattern) {
  const double period = 1000.0 / hz;
  Pacing pacing;
  int last = 0;  // the last frame waited for
  for (; last < 8; ++last) add_frame(&pacing, timestamp(hz, last, pattern));  // at open
  std::vector<int> up;
  int shown = 0;
  for (int picture = 0; picture < 60; ++picture) {
    int next = static_cast<int>(std::floor((last * period + work_ms) / period)) + 1;
    for (int i = 0; i < pacing.retraces; ++i) {
      last = next++;
      add_frame(&pacing, timestamp(hz, last, pattern));
      if (picture_due(pacing)) break;
    }
    picture_shown(&pacing);
    if (picture >= 20) up.push_back(last - shown);
    shown = last;
  }
  return up;
}

// Each picture stays up n frames, also when the program takes longer than a
// frame over it: it then goes up on the n-th frame since the last, not n
// frames after the program was done.
TEST(WebPacing, EachPictureStaysUpNFrames) {
  for (const Rate& rate : kRates)
    for (const Pattern& pattern : kFramePatterns)
      for (const double work_frames : {0.2, 1.5}) {
        if (work_frames >= rate.n) continue;  // the program itself is slower
        const std::string what = named(rate, pattern) + ", work " + std::to_string(work_frames);
        const std::vector<int> up = frames_up(rate.hz, work_frames * 1000.0 / rate.hz, pattern);
        EXPECT_EQ(up, std::vector<int>(up.size(), rate.n)) << what;
      }
}

// Timestamps that are no time, or go back, or repeat, leave a defined
// estimate and never an endless wait.
TEST(WebPacing, NonsenseTimestamps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double odd : {nan, inf, -inf, -5.0, 1e300, 0.0}) {
    Pacing pacing;
    for (int k = 0; k < 20; ++k) add_frame(&pacing, k * 1000.0 / 60);
    picture_shown(&pacing);
    add_frame(&pacing, odd);
    add_frame(&pacing, odd);
    EXPECT_TRUE(pacing.retraces >= 1 && pacing.retraces <= 20) << odd;
    EXPECT_GT(frame_period(pacing).count(), 0) << odd;
    for (int k = 40; k < 60; ++k) add_frame(&pacing, k * 1000.0 / 60);
    EXPECT_EQ(pacing.retraces, 1) << odd;
    expect_period_near(pacing, 60, std::to_string(odd));
  }
  Pacing same;
  for (int k = 0; k < 50; ++k) add_frame(&same, 100.0);
  EXPECT_EQ(same.retraces, 1);
  EXPECT_EQ(frame_period(same), std::chrono::microseconds(16667));
}

}  // namespace
}  // namespace plimko::window::web
