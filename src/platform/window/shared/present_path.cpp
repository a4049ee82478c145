#include "window/shared/present_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plimko::window {

PresentOverride parse_present_override(const char* value) {
  if (!value || !*value) return PresentOverride::kNone;
  if (std::strcmp(value, "surface") == 0) return PresentOverride::kSurface;
  if (std::strcmp(value, "renderer") == 0) return PresentOverride::kRenderer;
  return PresentOverride::kInvalid;
}

bool renderer_waits_for_retrace(const RendererFacts& facts) {
  if (!facts.started || !facts.vsync_flag) return false;
  if (facts.name.starts_with("opengl")) return facts.gl_swap_interval != 0;
  return true;
}

PresentPath choose_present_path(PresentOverride forced, bool renderer_waits) {
  switch (forced) {
    case PresentOverride::kSurface:
      return PresentPath::kSurface;
    case PresentOverride::kRenderer:
      return PresentPath::kRenderer;
    default:
      return renderer_waits ? PresentPath::kRenderer : PresentPath::kSurface;
  }
}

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
