// Pacing the loop to the display where presenting does not wait for the
// retrace by itself (a window surface, a virtual X server): a clock then
// waits out the refresh period. Decisions only; the caller sleeps.
#pragma once

#include <chrono>
#include <optional>

namespace plimko::core {

using PaceClock = std::chrono::steady_clock;

void sleep_until_on_the_clock(PaceClock::time_point until);

struct Pacer {
  // The display's refresh period; zero means nothing is displayed, so
  // nothing waits.
  PaceClock::duration period{};
  // The window layer says its presents wait for the retrace. Only then is
  // the clock left off until presents are seen returning at once; otherwise
  // it runs from the first present, however long presents take.
  bool presents_wait = false;
  int quick_presents = 0;  // in a row, each under a quarter of the period
  bool clock_paced = false;
  PaceClock::time_point deadline{};
};

// The clock the loop is paced by and the sleep it takes: the real ones,
// unless a test puts a clock of its own in their place.
struct PaceTime {
  PaceClock::time_point (*now)() = &PaceClock::now;
  void (*sleep_until)(PaceClock::time_point) = &sleep_until_on_the_clock;
};

// Presents said to wait that return this many times in a row well inside
// the period do not wait after all.
inline constexpr int kQuickPresentsForClock = 8;

// Called after each present, which ran from `before` to `after`. Returns the
// time to sleep until before the next iteration, or nothing when the loop
// may go on at once: the clock starts at the end of this present, presents
// still seem to wait, or the loop fell more than a period behind (the
// display was away) and starts afresh.
std::optional<PaceClock::time_point> pace_after_present(Pacer* pacer, PaceClock::time_point before,
                                                        PaceClock::time_point after);

}  // namespace plimko::core
