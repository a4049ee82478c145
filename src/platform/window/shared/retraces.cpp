#include "window/shared/retraces.h"

#include <algorithm>
#include <cmath>

namespace plimko::window {

int retraces_per_frame(double refresh_hz) {
  if (!(refresh_hz > 0)) return 1;
  refresh_hz = std::min(refresh_hz, 1e6);  // no display refreshes faster; keeps n an int
  // Past refresh / kLoopRateHz the rate only moves further below 60, so the
  // best n is one of the two whole numbers around it.
  const int below = std::max(1, static_cast<int>(std::floor(refresh_hz / kLoopRateHz)));
  const double miss_below = std::abs(refresh_hz / below - kLoopRateHz);
  const double miss_above = std::abs(refresh_hz / (below + 1) - kLoopRateHz);
  return miss_above < miss_below ? below + 1 : below;
}

}  // namespace plimko::window
