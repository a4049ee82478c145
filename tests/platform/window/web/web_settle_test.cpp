// The web layer's settling rule, fed the sequences Firefox ESR was seen to
// give as the click that takes the pointer also takes the whole screen (its
// locked pointer put at the page's new middle, reported as motion), then a
// hand's motion: only the hand's reaches the program.
#include "window/web/web_settle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace plimko::window::web {
namespace {

struct Event {
  enum What { kAsk, kLayout, kMotion } what;
  double at_ms;
  int dx = 0, dy = 0;
};

// The motion that counts, added up.
std::pair<int, int> counted(const std::vector<Event>& events) {
  Settle settle;
  std::pair<int, int> sum{0, 0};
  for (const Event& e : events) {
    if (e.what != Event::kMotion) {
      unsettle(&settle, e.at_ms);
    } else if (motion_counts(&settle, e.at_ms)) {
      sum.first += e.dx;
      sum.second += e.dy;
    }
  }
  return sum;
}

// The hand: ten moves of (4, 5), 40 ms apart, from `from_ms`.
std::vector<Event> hand(std::vector<Event> events, double from_ms) {
  for (int i = 0; i < 10; ++i) events.push_back({Event::kMotion, from_ms + 40 * i, 4, 5});
  return events;
}

TEST(WebSettle, FirefoxsOwnMotionAtFullScreenIsDropped) {
  using E = Event;
  const struct {
    const char* name;
    std::vector<Event> events;
  } cases[] = {
      {"after both resizes",
       {{E::kAsk, 0}, {E::kLayout, 19}, {E::kLayout, 36}, {E::kMotion, 53, -160, -133}}},
      {"before the first resize, and after",
       {{E::kAsk, 0},
        {E::kMotion, 27, 0, 19},
        {E::kLayout, 45},
        {E::kLayout, 58},
        {E::kMotion, 67, 0, 85}}},
      {"in two, the second 35 ms after the last resize",
       {{E::kAsk, 0},
        {E::kLayout, 9},
        {E::kLayout, 26},
        {E::kMotion, 26, -160, -133},
        {E::kMotion, 61, 0, 85}}},
      {"in one", {{E::kAsk, 0}, {E::kLayout, 30}, {E::kLayout, 46}, {E::kMotion, 63, -160, -48}}},
      {"full screen granted late",
       {{E::kAsk, 0}, {E::kLayout, 400}, {E::kMotion, 420, -160, -133}, {E::kMotion, 450, 0, 85}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(counted(hand(c.events, 600)), std::make_pair(40, 50)) << c.name;
  }
}

// No click asked for full screen, or it was long ago: the hand's motion all
// counts, the first move too.
TEST(WebSettle, TheHandsMotionCounts) {
  EXPECT_EQ(counted(hand({}, 0)), std::make_pair(40, 50));
  EXPECT_EQ(counted(hand({{Event::kAsk, 0}, {Event::kLayout, 40}}, 40 + kSettleMs)),
            std::make_pair(40, 50));
  // Still for just under kSettleMs: the first move is dropped.
  EXPECT_EQ(counted(hand({{Event::kAsk, 0}, {Event::kLayout, 40}}, 39 + kSettleMs)),
            std::make_pair(36, 45));
}

TEST(WebSettle, TimesOutOfTheOrdinary) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The clock went back: still for kSettleMs from there.
  Settle back;
  unsettle(&back, 1000);
  EXPECT_FALSE(motion_counts(&back, 500));
  EXPECT_FALSE(motion_counts(&back, 500 + kSettleMs - 1));
  EXPECT_TRUE(motion_counts(&back, 500 + kSettleMs));
  // No number: it starts nothing, and ends nothing.
  for (const double odd : {nan, inf, -inf}) {
    Settle none;
    unsettle(&none, odd);
    EXPECT_TRUE(motion_counts(&none, 10)) << odd;
    Settle settling;
    unsettle(&settling, 0);
    EXPECT_FALSE(motion_counts(&settling, odd)) << odd;
    EXPECT_FALSE(motion_counts(&settling, kSettleMs - 1)) << odd;
    EXPECT_TRUE(motion_counts(&settling, kSettleMs)) << odd;
    EXPECT_TRUE(motion_counts(&settling, odd)) << odd << ": settled already";
  }
}

}  // namespace
}  // namespace plimko::window::web
