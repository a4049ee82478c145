// How many of the display's retraces each frame stays up for, whatever shows
// the frames: the SDL layer from the desktop's refresh rate, the web layer
// from the browser's animation frames.
#pragma once

namespace plimko::window {

// The refresh rate the loop is meant for: animation is counted in frames,
// and the picture's own screen mode ran at 60 to 75 Hz.
inline constexpr double kLoopRateHz = 60.0;

// The n of present_frame's pacing rule (plimko/platform.h, step 5) for a
// display refreshing at `refresh_hz`.
int retraces_per_frame(double refresh_hz);

}  // namespace plimko::window
