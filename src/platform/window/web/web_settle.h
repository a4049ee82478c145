// Motion under pointer lock while the page's layout settles, as a pure rule.
// Firefox, as the page goes full screen with the pointer locked, moves the
// locked pointer to where the page's middle now is and reports that as
// motion: no hand moved it, and the amount differs each time, in one event
// or two, from the click that asked for full screen on to a few dozen
// milliseconds after the page's last resize. So motion is dropped from that
// click, and from each change of the layout, until the layout has been still
// for kSettleMs. No emscripten: web_input.cpp feeds it the times
// (performance.now()'s clock), the tests made-up ones.
#pragma once

namespace plimko::window::web {

// Seen in Firefox ESR: the last such motion 78 ms after the click, 35 ms
// after the last resize.
inline constexpr double kSettleMs = 150;

struct Settle {
  bool settling = false;
  double since_ms = 0;  // the latest click or change of the layout
};

// The click that asks for full screen, or a change of the layout (the page
// resized, full screen came or went), at `now_ms`. A time that is no number
// changes nothing.
void unsettle(Settle* settle, double now_ms);

// Whether motion at `now_ms` is the hand's: nothing is settling, or the
// layout has been still for kSettleMs. A time before the latest change (the
// clock went back) starts the stillness over from it; one that is no number
// counts only when nothing is settling.
bool motion_counts(Settle* settle, double now_ms);

}  // namespace plimko::window::web
