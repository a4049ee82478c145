// Pacing the loop to the display where presenting does not wait for the
// retrace by itself (a virtual X server, a window surface): a clock then
// waits out the refresh period. Decisions only; the caller sleeps.
#pragma once

#include <chrono>
#include <optional>

namespace plimko::core {

using PaceClock = std::chrono::steady_clock;

struct Pacer {
  // The display's refresh period; zero means nothing is displayed, so
  // nothing waits.
  PaceClock::duration period{};
  int quick_presents = 0;  // in a row, each under a quarter of the period
  bool clock_paced = false;
  PaceClock::time_point deadline{};
};

// Presents returning this many times in a row well inside the period mean
// that nothing waits for the retrace.
inline constexpr int kQuickPresentsForClock = 8;

// Called after each present, which ran from `before` to `after`. Returns the
// time to sleep until before the next iteration, or nothing when the loop
// may go on at once: presents still seem to wait, or the loop fell more than
// a period behind (the display was away) and starts afresh.
std::optional<PaceClock::time_point> pace_after_present(Pacer* pacer, PaceClock::time_point before,
                                                        PaceClock::time_point after);

}  // namespace plimko::core
