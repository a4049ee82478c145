// When the loop waits for the display's refresh itself: from the first
// present where the window layer says presents do not wait; where it says
// they do, only after presents keep returning at once; and never running
// ahead of a display that went away.
#include "core/display/pacing.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace plimko::core {
namespace {

using std::chrono::milliseconds;

constexpr PaceClock::time_point at(int ms) {
  return PaceClock::time_point{} + milliseconds(ms);
}

struct Present {
  int before_ms, after_ms;
  std::optional<int> sleep_until_ms;  // nothing: go on at once
};

struct Case {
  const char* name;
  int period_ms;
  bool presents_wait;  // what the window layer says
  std::vector<Present> presents;
};

// Seven presents that return at once (at 0..1, 1..2, ... 6..7 ms), then
// `rest`: with a 16 ms period the eighth quick one starts the clock.
std::vector<Present> after_seven_quick(std::vector<Present> rest) {
  std::vector<Present> presents;
  for (int ms = 0; ms < 7; ++ms) presents.push_back({ms, ms + 1, {}});
  presents.insert(presents.end(), rest.begin(), rest.end());
  return presents;
}

TEST(Pacing, TableOfPresents) {
  const Case cases[] = {
      {"no display: never waits",
       0,
       true,
       {{0, 0, {}},
        {1, 1, {}},
        {2, 2, {}},
        {3, 3, {}},
        {4, 4, {}},
        {5, 5, {}},
        {6, 6, {}},
        {7, 7, {}},
        {8, 8, {}},
        {9, 9, {}}}},
      {"eight quick presents in a row start the clock from the eighth", 16, true,
       after_seven_quick({{7, 8, {}},       // the clock starts here, at 8
                          {8, 9, 24},       // one period after the start
                          {24, 25, 40}})},  // and on, period by period
      {"a slow present starts the count again", 16, true,
       after_seven_quick({{7, 12, {}},  // 5 ms is more than a quarter of 16 ms
                          {12, 13, {}},
                          {13, 14, {}}})},
      {"a present of exactly a quarter period is not quick", 16, true,
       after_seven_quick({{7, 11, {}},  // 4 ms: the count starts again
                          {11, 12, {}}})},
      {"presents that wait for the retrace never start the clock",
       16,
       true,
       {{0, 16, {}},
        {16, 32, {}},
        {32, 48, {}},
        {48, 64, {}},
        {64, 80, {}},
        {80, 96, {}},
        {96, 112, {}},
        {112, 128, {}},
        {128, 144, {}},
        {144, 160, {}}}},
      {"behind by less than a period: no sleep, the deadline keeps its step", 16, true,
       after_seven_quick({{7, 8, {}},       // clock from 8
                          {8, 30, {}},      // deadline 24, late by 6
                          {30, 31, 40}})},  // deadline 40: caught up
      {"behind by exactly a period: still no fresh start", 16, true,
       after_seven_quick({{7, 8, {}},    // clock from 8
                          {8, 40, {}},   // deadline 24, late by 16
                          {40, 41, {}},  // deadline 40, late by 1
                          {41, 42, 56}})},
      {"behind by more than a period: start afresh from now", 16, true,
       after_seven_quick({{7, 8, {}},    // clock from 8
                          {8, 100, {}},  // deadline 24, late by 76: afresh from 100
                          {100, 101, 116}})},
      {"presents that do not wait: the clock from the first, however slow they are",
       16,
       false,
       {{0, 6, {}},   // the clock starts here, at 6
        {6, 12, 22},  // 6 ms is more than a quarter of 16 ms; still paced
        {22, 28, 38},
        {38, 80, {}},  // deadline 54, late by 26: afresh from 80
        {80, 82, 96}}},
      {"presents that do not wait, on no display: never waits",
       0,
       false,
       {{0, 0, {}}, {1, 1, {}}, {2, 2, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pacer pacer;
    pacer.period = milliseconds(c.period_ms);
    pacer.presents_wait = c.presents_wait;
    for (size_t i = 0; i < c.presents.size(); ++i) {
      const Present& p = c.presents[i];
      const auto until = pace_after_present(&pacer, at(p.before_ms), at(p.after_ms));
      ASSERT_EQ(until.has_value(), p.sleep_until_ms.has_value()) << "present " << i;
      if (until) {
        EXPECT_EQ(*until, at(*p.sleep_until_ms)) << "present " << i;
      }
    }
  }
}

}  // namespace
}  // namespace plimko::core
