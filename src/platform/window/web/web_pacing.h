// Pacing by the browser's animation frames, as a pure record: the display's
// refresh period from the frames' timestamps, the n of present_frame's
// pacing rule (plimko/platform.h, step 5) from it, and which frame the next
// picture goes up on. No emscripten: web_present.cpp feeds it the frames'
// timestamps, the tests made-up ones.
#pragma once

#include <array>
#include <chrono>

namespace plimko::window::web {

// Frame intervals kept for the estimate, and the fewest it is made from.
inline constexpr int kIntervalsKept = 15;
inline constexpr int kIntervalsNeeded = 5;

struct Pacing {
  double last_frame_ms = -1;  // the last frame's timestamp; -1 after a gap
  std::array<double, kIntervalsKept> intervals{};
  int interval_count = 0;  // how many of them hold a measurement
  int next_interval = 0;
  double period_ms = 0;  // the refresh period; 0 until known
  int retraces = 1;      // animation frames per picture
  double shown_ms = -1;  // the frame the last picture went up on; -1: none since a gap
};

// An animation frame came, at `timestamp_ms` (performance.now()'s clock).
void add_frame(Pacing* pacing, double timestamp_ms);

// None came when one was waited for (a hidden page has none): the next
// interval would span the gap, and says nothing of the display.
void add_gap(Pacing* pacing);

// Whether the last frame is the one for the next picture: the last picture
// has been up for `retraces` frames by its timestamp, or none went up since
// a gap. So a picture the program took long over still goes up on time, not
// `retraces` frames late.
bool picture_due(const Pacing& pacing);

// The next picture went up on the last frame.
void picture_shown(Pacing* pacing);

// How long each picture stays up: the refresh period times `retraces`, or a
// 60 Hz frame until the period is known.
std::chrono::microseconds frame_period(const Pacing& pacing);

}  // namespace plimko::window::web
