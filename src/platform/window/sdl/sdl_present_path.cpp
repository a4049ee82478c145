/*
 * Decides, from facts gathered elsewhere, whether frames go through a renderer or the window's own
 * pixels, and how long and how often each is presented; no function here keeps state between
 * calls.
 */
#include "window/sdl/sdl_present_path.h"

#include <cstring>

#include "window/shared/retraces.h"

namespace plimko::window::sdl {

PresentOverride parse_present_override(const char* value) {
  if (!value || !*value) return PresentOverride::kNone;
  if (std::strcmp(value, "surface") == 0) return PresentOverride::kSurface;
  if (std::strcmp(value, "renderer") == 0) return PresentOverride::kRenderer;
  return PresentOverride::kInvalid;
}

bool renderer_waits_for_retrace(const RendererFacts& facts) {
  if (!facts.started || !facts.vsync_flag) return false;
  // The prefix takes in SDL's "opengles2" as well as "opengl".
  if (facts.name.starts_with("opengl")) return facts.gl_swap_interval != 0;
  return true;
}

PresentPath choose_present_path(PresentOverride forced, bool renderer_waits) {
  switch (forced) {
    case PresentOverride::kSurface:
      return PresentPath::kSurface;
    case PresentOverride::kRenderer:
      return PresentPath::kRenderer;
    // kInvalid lands here too and is treated like kNone.
    default:
      return renderer_waits ? PresentPath::kRenderer : PresentPath::kSurface;
  }
}

FrameTiming frame_timing(int refresh_hz) {
  if (refresh_hz <= 0) return {};
  const int retraces = retraces_per_frame(refresh_hz);
  // Whole microseconds, rounded down: one retrace at 60 Hz gives 16666.
  return {retraces, std::chrono::microseconds(1000000LL * retraces / refresh_hz)};
}

int presents_per_frame(bool presents_wait, int retraces, bool swap_interval_holds) {
  if (!presents_wait || swap_interval_holds) return 1;
  return retraces < 1 ? 1 : retraces;
}

}  // namespace plimko::window::sdl
