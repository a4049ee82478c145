// Which key events the Windows keyboard hook keeps from the system.
#include "window/sdl/sdl_windows_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plimko::window::sdl {
namespace {

struct Event {
  unsigned key;
  bool down;
  bool active;  // the display, at the time of the event
  bool kept;    // expected
};

struct Case {
  const char* name;
  std::vector<Event> events;
};

constexpr unsigned L = kLeftWindowsKey, R = kRightWindowsKey;
constexpr unsigned kA = 0x41, kTab = 0x09, kEscape = 0x1B;

TEST(WindowsKeys, KeepsOnlyTheWindowsKeysAndOnlyWholePressesMadeWhileActive) {
  const std::vector<Case> cases = {
      {"pressed while active", {{L, true, true, true}, {L, false, true, true}}},
      {"pressed while inactive", {{R, true, false, false}, {R, false, false, false}}},
      {"other keys pass while active",
       {{kA, true, true, false}, {kTab, true, true, false}, {kEscape, false, true, false}}},
      // The release follows its press, whatever the display became.
      {"active at the press only", {{L, true, true, true}, {L, false, false, true}}},
      {"active at the release only", {{L, true, false, false}, {L, false, true, false}}},
      {"repeats follow the first down",
       {{R, true, false, false},
        {R, true, true, false},
        {R, false, true, false},
        {R, true, true, true},
        {R, true, false, true},
        {R, false, false, true}}},
      {"each key on its own",
       {{L, true, false, false},
        {R, true, true, true},
        {L, false, true, false},
        {R, false, false, true}}},
      // A release whose press came before the hook: nothing to keep.
      {"release without a press", {{L, false, true, false}}},
  };
  for (const Case& c : cases) {
    WindowsKeys state;
    for (size_t i = 0; i < c.events.size(); ++i) {
      const Event& e = c.events[i];
      EXPECT_EQ(keep_from_system(e.key, e.down, e.active, &state), e.kept)
          << c.name << ", event " << i;
    }
  }
}

}  // namespace
}  // namespace plimko::window::sdl
