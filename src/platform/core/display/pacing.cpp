#include "core/display/pacing.h"

#include <thread>

namespace plimko::core {

void sleep_until_on_the_clock(PaceClock::time_point until) {
  std::this_thread::sleep_until(until);
}

std::optional<PaceClock::time_point> pace_after_present(Pacer* pacer, PaceClock::time_point before,
                                                        PaceClock::time_point after) {
  if (pacer->period <= PaceClock::duration::zero()) return std::nullopt;
  if (!pacer->clock_paced) {
    if (pacer->presents_wait) {
      // A present that returns at once, several times in a row, means it
      // does not wait for the retrace after all.
      pacer->quick_presents = (after - before < pacer->period / 4) ? pacer->quick_presents + 1 : 0;
      if (pacer->quick_presents < kQuickPresentsForClock) return std::nullopt;
    }
    pacer->clock_paced = true;
    pacer->deadline = after;
    return std::nullopt;
  }
  pacer->deadline += pacer->period;
  if (after < pacer->deadline) return pacer->deadline;
  if (after - pacer->deadline > pacer->period) pacer->deadline = after;
  return std::nullopt;
}

}  // namespace plimko::core
