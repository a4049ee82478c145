// The SDL layer's input translation, driven by SDL events made up here: which
// button is which, window motion as picture motion, and SDL's keyboard state
// as PC scan codes.
#include "window/sdl/sdl_input_translation.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace plimko::window::sdl {
namespace {

SDL_Event motion(int xrel, int yrel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}

SDL_Event button(Uint8 which, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = which;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// The demo ends on buttons 1 and 2: a middle or side click must not become
// either of them.
TEST(SdlInput, ButtonNumbers) {
  const std::pair<Uint8, int> cases[] = {
      {SDL_BUTTON_LEFT, 1},
      {SDL_BUTTON_RIGHT, 2},
      {SDL_BUTTON_MIDDLE, 3},
      {SDL_BUTTON_X1, 0},
      {SDL_BUTTON_X2, 0},
      {0, 0},
      {6, 0},
      {255, 0},
  };
  for (auto [sdl, ours] : cases) EXPECT_EQ(button_number(sdl), ours) << int{sdl};
}

// Each event's motion added up, in picture pixels, after each event.
TEST(SdlInput, MotionIsScaledWithTheRemainderKeptPerAxis) {
  struct Step {
    int xrel, yrel;
    long long dx, dy;  // the report's sums so far
  };
  struct Case {
    const char* name;
    int scale;
    std::vector<Step> steps;
    int density = 1;
  };
  const std::vector<Case> cases = {
      {"scale 1 passes motion through, each axis its own", 1, {{5, 0, 5, 0}, {0, -7, 5, -7}}},
      {"a diagonal one pixel at a time does not drift",
       2,
       {{1, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 2, 2}, {3, 3, 3, 3}, {1, 1, 4, 4}}},
      {"motion on one axis leaves the other's remainder alone",
       3,
       {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 2, 0, 1}, {1, 0, 1, 1}, {0, 2, 1, 2}}},
      {"steep: x small, y large", 4, {{1, 9, 0, 2}, {1, 9, 0, 4}, {1, 9, 0, 6}, {1, 9, 1, 9}}},
      {"backwards", 2, {{-3, 0, -1, 0}, {-1, -4, -2, -2}, {5, 1, 0, -2}, {0, 1, 0, -1}}},
      {"at 200 %, each unit two window pixels", 6, {{1, 0, 0, 0}, {2, 3, 1, 1}, {-3, -3, 0, 0}}, 2},
      {"at 300 %, a unit a picture pixel", 3, {{1, -2, 1, -2}, {4, 0, 5, -2}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionLeftOver left_over;
    MouseReport report;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      add_mouse_event(motion(s.xrel, s.yrel), c.density, c.scale, &left_over, &report);
      EXPECT_EQ(report.dx, s.dx) << "after event " << i;
      EXPECT_EQ(report.dy, s.dy) << "after event " << i;
    }
    EXPECT_EQ(report.last_change, (std::array<int, 3>{-1, -1, -1})) << "motion is not a button";
  }
}

// Each button's last change, the others' left as they were; the side buttons
// (X1, X2) are not reported at all.
TEST(SdlInput, ButtonEventsRecordEachButtonsLastChange) {
  MotionLeftOver left_over;
  MouseReport report;
  const struct {
    SDL_Event event;
    std::array<int, 3> want;
  } steps[] = {
      {button(SDL_BUTTON_MIDDLE, true), {-1, -1, 1}}, {button(SDL_BUTTON_LEFT, true), {1, -1, 1}},
      {button(SDL_BUTTON_RIGHT, true), {1, 1, 1}},    {button(SDL_BUTTON_LEFT, false), {0, 1, 1}},
      {button(SDL_BUTTON_X1, true), {0, 1, 1}},       {button(SDL_BUTTON_X2, false), {0, 1, 1}},
      {button(SDL_BUTTON_MIDDLE, false), {0, 1, 0}},  {button(SDL_BUTTON_RIGHT, false), {0, 0, 0}},
  };
  for (const auto& s : steps) {
    add_mouse_event(s.event, 1, 2, &left_over, &report);
    EXPECT_EQ(report.last_change, s.want)
        << "button " << int{s.event.button.button}
        << (s.event.type == SDL_MOUSEBUTTONDOWN ? " down" : " up");
  }
  EXPECT_EQ(report.dx, 0);
  EXPECT_EQ(report.dy, 0);
}

// Only the type says what an event is: other events, whatever their bytes
// would mean as motion or a button, change nothing.
TEST(SdlInput, OtherEventsChangeNothing) {
  for (Uint32 type : {SDL_MOUSEWHEEL, SDL_KEYDOWN, SDL_KEYUP, SDL_FINGERMOTION, SDL_WINDOWEVENT}) {
    for (SDL_Event e : {motion(5, 7), button(SDL_BUTTON_LEFT, true)}) {
      e.type = type;
      MotionLeftOver left_over;
      MouseReport report;
      add_mouse_event(e, 1, 1, &left_over, &report);
      EXPECT_EQ(report.dx, 0) << "type " << type;
      EXPECT_EQ(report.dy, 0) << "type " << type;
      EXPECT_EQ(report.last_change, (std::array<int, 3>{-1, -1, -1})) << "type " << type;
    }
  }
}

// The codes held, from a keyboard state of SDL's full size.
std::vector<int> held(const std::vector<SDL_Scancode>& keys, int count = SDL_NUM_SCANCODES) {
  std::vector<Uint8> state(SDL_NUM_SCANCODES, 0);
  for (SDL_Scancode k : keys) state[k] = 1;
  std::array<bool, 256> down{};
  add_held_keys(state.data(), count, &down);
  std::vector<int> codes;
  for (int code = 0; code < 256; ++code)
    if (down[code]) codes.push_back(code);
  return codes;
}

TEST(SdlInput, HeldKeysAsPcScanCodes) {
  const struct {
    SDL_Scancode key;
    int code;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_RIGHT, 205}, {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_UP, 200},    {SDL_SCANCODE_DOWN, 208},  {SDL_SCANCODE_A, 30},
      {SDL_SCANCODE_Z, 44},      {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_LSHIFT, 42},
  };
  for (const auto& c : cases)
    EXPECT_EQ(held({c.key}), std::vector<int>{c.code}) << "scancode " << int{c.key};
  // Several at once, as the demo reads Right and Up together for a jump.
  EXPECT_EQ(held({SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT, SDL_SCANCODE_ESCAPE}),
            (std::vector<int>{1, 200, 205}));
  EXPECT_EQ(held({}), std::vector<int>{});
}

TEST(SdlInput, KeysAPcKeyboardLacksAndTheStatesEndAreLeftOut) {
  // Media keys, F16 and SDL's own codes beyond 255 have no scan code.
  EXPECT_EQ(held({SDL_SCANCODE_F16, SDL_SCANCODE_MUTE, SDL_SCANCODE_POWER, SDL_SCANCODE_MODE,
                  SDL_SCANCODE_AUDIOPLAY, SDL_SCANCODE_SLEEP}),
            std::vector<int>{});
  // Only `count` entries are read.
  EXPECT_EQ(held({SDL_SCANCODE_A}, SDL_SCANCODE_A), std::vector<int>{});
  EXPECT_EQ(held({SDL_SCANCODE_A}, SDL_SCANCODE_A + 1), std::vector<int>{30});
  // Every entry of a state of SDL's full size (512) held: only PC keys come
  // through, code 0 never does.
  std::vector<Uint8> all(SDL_NUM_SCANCODES, 1);
  std::array<bool, 256> down{};
  add_held_keys(all.data(), SDL_NUM_SCANCODES, &down);
  EXPECT_FALSE(down[0]);
  EXPECT_TRUE(down[1]);
  EXPECT_TRUE(down[205]);
}

}  // namespace
}  // namespace plimko::window::sdl
