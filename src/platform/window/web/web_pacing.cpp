#include "window/web/web_pacing.h"

#include <algorithm>
#include <cmath>

#include "window/shared/retraces.h"

namespace plimko::window::web {
namespace {

// Intervals outside these are no refresh period: the same frame twice, or
// the page away between two frames.
constexpr double kShortestIntervalMs = 1.0;
constexpr double kLongestIntervalMs = 200.0;
// An interval counts as this many periods at most (missed frames); a longer
// one is the program or the page away, and its count would be a guess.
constexpr int kMostPeriodsSpanned = 4;
// Two frames' spans up to this much longer than the shortest quarter's
// longest are a refresh period's, jittered; further is a missed frame.
constexpr double kNearQuartile = 1.25;
// Browsers coarsen timestamps to about a millisecond, so the frames' span
// may be this much longer than measured. The n is taken at the slowest rate
// the frames allow: a rate that close above a tie of the rule goes to the
// faster loop, as the tie itself does (144 Hz is one).
constexpr double kSpanSlackMs = 3.0;
constexpr std::chrono::microseconds kUnknownFramePeriod{16667};

// The refresh period, from the intervals kept (at least kIntervalsNeeded),
// and the slowest period they allow; zeros when they make none.
struct Estimate {
  double period_ms = 0;
  double slowest_ms = 0;
};

Estimate estimate(const Pacing& pacing) {
  const int count = pacing.interval_count;
  std::array<double, kIntervalsKept> ordered{};  // oldest first
  for (int i = 0; i < count; ++i)
    ordered[i] =
        pacing.intervals[(pacing.next_interval - count + i + kIntervalsKept) % kIntervalsKept];
  // A rough period first, from two frames' spans, halved: a late timestamp
  // lengthens one interval and shortens the next, so the span of two is
  // twice as steady as either. The median of those near the shortest
  // quarter: spans with a missed frame are longer, and left out.
  std::array<double, kIntervalsKept> pairs{};
  const int pair_count = count - 1;
  for (int i = 0; i < pair_count; ++i) pairs[i] = (ordered[i] + ordered[i + 1]) / 2;
  std::sort(pairs.begin(), pairs.begin() + pair_count);
  const double quartile = pairs[(pair_count - 1) / 4];
  int near = (pair_count - 1) / 4;
  while (near < pair_count && pairs[near] <= quartile * kNearQuartile) ++near;
  const int first = (pair_count - 1) / 4;
  const double rough = pairs[first + (near - first) / 2];
  // Then every interval as the whole number of periods it spans: the sum of
  // those periods over the time they took is exact to the two ends'
  // jitter, whatever the frames in between did.
  double total_ms = 0;
  int periods = 0;
  for (int i = 0; i < count; ++i) {
    const double spans = ordered[i] / rough;
    if (!(spans >= 0.5 && spans < kMostPeriodsSpanned + 0.5)) continue;
    total_ms += ordered[i];
    periods += static_cast<int>(spans + 0.5);
  }
  if (periods == 0) return {};
  return {total_ms / periods, (total_ms + kSpanSlackMs) / periods};
}

}  // namespace

void add_frame(Pacing* pacing, double timestamp_ms) {
  const double interval = timestamp_ms - pacing->last_frame_ms;
  const bool measured = pacing->last_frame_ms >= 0 && interval >= kShortestIntervalMs &&
                        interval <= kLongestIntervalMs;
  // A timestamp that is no time at all is a gap: nothing is measured from it.
  pacing->last_frame_ms = std::isfinite(timestamp_ms) && timestamp_ms >= 0 ? timestamp_ms : -1;
  if (!measured) return;
  pacing->intervals[pacing->next_interval] = interval;
  pacing->next_interval = (pacing->next_interval + 1) % kIntervalsKept;
  pacing->interval_count = std::min(pacing->interval_count + 1, kIntervalsKept);
  if (pacing->interval_count < kIntervalsNeeded) return;
  const Estimate found = estimate(*pacing);
  if (found.period_ms <= 0) return;
  pacing->period_ms = found.period_ms;
  pacing->retraces = retraces_per_frame(1000.0 / found.slowest_ms);
}

void add_gap(Pacing* pacing) {
  pacing->last_frame_ms = -1;
  pacing->shown_ms = -1;
}

bool picture_due(const Pacing& pacing) {
  if (pacing.shown_ms < 0 || pacing.last_frame_ms < 0 || pacing.period_ms <= 0) return true;
  // Counted to the nearest frame: a timestamp is a little early or late.
  const double frames = (pacing.last_frame_ms - pacing.shown_ms) / pacing.period_ms;
  return !(frames < pacing.retraces - 0.5);
}

void picture_shown(Pacing* pacing) {
  pacing->shown_ms = pacing->last_frame_ms;
}

std::chrono::microseconds frame_period(const Pacing& pacing) {
  if (pacing.period_ms <= 0) return kUnknownFramePeriod;
  return std::chrono::microseconds(
      static_cast<long long>(pacing.period_ms * pacing.retraces * 1000.0 + 0.5));
}

}  // namespace plimko::window::web
