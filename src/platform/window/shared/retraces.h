// How many of the display's retraces each frame stays up for, whatever shows
// the frames: the SDL layer from the desktop's refresh rate, the web layer
// from the browser's animation frames.
#pragma once

namespace plimko::window {

// The refresh rate the loop is meant for: animation is counted in frames,
// and the picture's own screen mode ran at 60 to 75 Hz.
inline constexpr double kLoopRateHz = 60.0;

// On faster displays each frame stays up for n retraces, n being the whole
// number (at least 1) that brings refresh / n closest to kLoopRateHz; ties
// go to the faster rate. An unknown rate (0 or less) counts as 1.
int retraces_per_frame(double refresh_hz);

}  // namespace plimko::window
