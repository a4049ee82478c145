// The mode machine, one iteration at a time, with scripted keys.
#include <initializer_list>
#include <tuple>

#include "demo_fixture.h"

namespace plimko {
namespace {

constexpr int Up = 200, Left = 203, Right = 205;
constexpr int kInPlaceTop = 0, kWalkRightTop = 94, kWalkLeftTop = 141, kJumpTop = 188;

// What one step leaves: the state and the selected clip's top-left corner.
struct Snap {
  int mode, frame, tick, heroX, heroY, clipX, clipY;
  bool operator==(const Snap&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Snap& s) {
  return os << "{mode " << s.mode << ", frame " << s.frame << ", tick " << s.tick << ", x "
            << s.heroX << ", y " << s.heroY << ", clip " << s.clipX << "," << s.clipY << "}";
}

Snap snap() {
  const core::Sprite* s = core::sprite_at(SHEET);
  return {demo.mode, demo.frame, demo.tick, demo.heroX, demo.heroY, s->clip_x, s->clip_y};
}

class Modes : public testing::DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    write_images();
    ASSERT_TRUE(start_up());
  }
  void hold(std::initializer_list<int> keys) {
    fake::window().keys = {};
    for (int k : keys) fake::window().keys[k] = true;
  }
  // One mode dispatch with the keys held.
  Snap step(std::initializer_list<int> keys) {
    hold(keys);
    dispatch_mode();
    return snap();
  }
  // Walks right for t steps from tick 0, leaving tick == t.
  void carry_tick(int t) {
    for (int i = 0; i < t; ++i) step({Right});
    hold({});
    ASSERT_EQ(demo.tick, t);
  }
};

TEST_F(Modes, NoKeyChangesNothing) {
  const Snap before = snap();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(step({}), before);
}

TEST_F(Modes, WalkingStepByStep) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int start_tick, start_frame;
    std::vector<Snap> want;  // after each step
  };
  const int W = ModeWalk, R = kWalkRightTop, L = kWalkLeftTop;
  const std::vector<Case> cases = {
      {"right four steps from tick 0: one frame on the fourth",
       {Right},
       0,
       0,
       {{W, 0, 1, 148, 144, 0, R},
        {W, 0, 2, 149, 144, 0, R},
        {W, 0, 3, 150, 144, 0, R},
        {W, 1, 0, 151, 144, 23, R}}},
      {"right wraps 7 to 0", {Right}, 3, 7, {{W, 0, 0, 148, 144, 0, R}}},
      {"left from frame 0: 0, then 7, then 6",
       {Left},
       0,
       0,
       {{W, 0, 1, 146, 144, 0, L},
        {W, 0, 2, 145, 144, 0, L},
        {W, 0, 3, 144, 144, 0, L},
        {W, 7, 0, 143, 144, 161, L},
        {W, 7, 1, 142, 144, 161, L},
        {W, 7, 2, 141, 144, 161, L},
        {W, 7, 3, 140, 144, 161, L},
        {W, 6, 0, 139, 144, 138, L}}},
      {"left from frame 1 on tick 3: 1 to 0, four steps on 0, then the wrap to 7",
       {Left},
       3,
       1,
       {{W, 0, 0, 146, 144, 0, L},
        {W, 0, 1, 145, 144, 0, L},
        {W, 0, 2, 144, 144, 0, L},
        {W, 0, 3, 143, 144, 0, L},
        {W, 7, 0, 142, 144, 161, L}}},
      {"right and left from an even tick: frame goes down every second step",
       {Right, Left},
       0,
       0,
       {{W, 0, 2, 147, 144, 0, L},
        {W, 7, 0, 147, 144, 161, L},
        {W, 7, 2, 147, 144, 161, L},
        {W, 6, 0, 147, 144, 138, L}}},
      {"right and left from an odd tick: frame goes up every second step",
       {Right, Left},
       1,
       6,
       {{W, 6, 3, 147, 144, 138, L},
        {W, 7, 1, 147, 144, 161, L},
        {W, 7, 3, 147, 144, 161, L},
        {W, 0, 1, 147, 144, 0, L}}},
      {"left and up: nothing at all",
       {Left, Up},
       2,
       3,
       {{W, 3, 2, 147, 144, 0, 0}, {W, 3, 2, 147, 144, 0, 0}}},
      {"right, left and up: the jump starts, nothing else",
       {Right, Left, Up},
       2,
       5,
       {{ModeJumpRight, 0, 2, 147, 144, 0, 0}}},
      {"right and up: the jump starts", {Right, Up}, 1, 3, {{ModeJumpRight, 0, 1, 147, 144, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    ASSERT_TRUE(start_up());
    demo.tick = c.start_tick;
    demo.frame = c.start_frame;
    for (size_t i = 0; i < c.want.size(); ++i) {
      hold({});
      for (int k : c.keys) fake::window().keys[k] = true;
      dispatch_mode();
      EXPECT_EQ(snap(), c.want[i]) << "after step " << i + 1;
    }
  }
}

TEST_F(Modes, InPlaceAnimationPlaysSeventeenFramesAndEndsOnTheRestPose) {
  for (int t = 0; t <= 3; ++t) {
    SCOPED_TRACE(t);
    fake::reset();
    ASSERT_TRUE(start_up());
    carry_tick(t);
    // Its first step runs in the same iteration as the walk step.
    Snap s = step({Up});
    EXPECT_EQ(s.mode, ModeInPlace);
    EXPECT_EQ(s.tick, (t + 1) % 4);
    EXPECT_EQ(s.clipY, kInPlaceTop);
    // Frame 0 lasts 4 - t steps (the last of them selects frame 1), frames
    // 1 to 16 four each.
    std::vector<int> frames = {s.frame};
    while (demo.mode == ModeInPlace) frames.push_back(step({}).frame);
    ASSERT_EQ(frames.size(), 4u - t + 16 * 4);
    for (size_t i = 0; i < frames.size() - 1; ++i) {
      const int want = i < 3u - t ? 0 : 1 + static_cast<int>((i - (3 - t)) / 4);
      ASSERT_EQ(frames[i], want) << "step " << i;
    }
    EXPECT_EQ(snap(), (Snap{ModeWalk, 0, 0, 147 + t, 144, 0, kInPlaceTop}));
  }
}

TEST_F(Modes, UpStillHeldWhenTheAnimationEndsStartsItAgain) {
  step({Up});
  int steps = 1;
  while (demo.mode == ModeInPlace) {
    step({Up});
    ++steps;
  }
  EXPECT_EQ(steps, 68);
  // The next walk step sees Up: frame 0 again, now from tick 0.
  EXPECT_EQ(step({Up}), (Snap{ModeInPlace, 0, 1, 147, 144, 0, kInPlaceTop}));
}

TEST_F(Modes, AWholeJumpForEachCarriedTick) {
  for (int t = 0; t <= 3; ++t) {
    SCOPED_TRACE(t);
    fake::reset();
    ASSERT_TRUE(start_up());
    carry_tick(t);
    const Snap before = snap();
    step({Right, Up});  // starts the jump: no movement, no clip change
    EXPECT_EQ(snap(),
              (Snap{ModeJumpRight, 0, t, before.heroX, before.heroY, before.clipX, before.clipY}));
    // From t = 3 the first jump step already ends frame 0: it is never selected.
    int steps = 0, top = before.heroY, frames_seen = 0, last_frame = t == 3 ? 0 : -1;
    while (demo.mode == ModeJumpRight) {
      const Snap s = step({});
      ++steps;
      top = std::min(top, s.heroY);
      if (s.mode == ModeJumpRight && s.frame != last_frame) {
        EXPECT_EQ(s.frame, last_frame + 1);
        EXPECT_EQ(s.clipX, 23 * s.frame);
        EXPECT_EQ(s.clipY, kJumpTop);
        last_frame = s.frame;
        ++frames_seen;
      }
    }
    EXPECT_EQ(steps, 49 - t);
    EXPECT_EQ(frames_seen, t == 3 ? 15 : 16);
    EXPECT_EQ(before.heroY - top, 26);
    // Back to walking at the starting height, 64 to the right, the last
    // jump frame still selected.
    EXPECT_EQ(snap(), (Snap{ModeWalk, 0, 0, before.heroX + 64, before.heroY, 23 * 15, kJumpTop}));
  }
}

TEST_F(Modes, JumpArcFrameByFrame) {
  // From tick 0: the position when each jump frame ends.
  step({Right, Up});
  std::vector<std::pair<int, int>> ends;
  int frame = 0;
  while (demo.mode == ModeJumpRight) {
    step({});
    if (demo.frame != frame || demo.mode != ModeJumpRight) {
      ends.emplace_back(demo.heroX - 147, demo.heroY - 144);
      frame = demo.frame;
    }
  }
  const std::vector<std::pair<int, int>> want = {
      {4, -4},   {8, -8},   {12, -12}, {16, -16}, {20, -20}, {24, -24}, {28, -25}, {32, -26},
      {36, -25}, {40, -24}, {44, -20}, {48, -16}, {52, -12}, {56, -8},  {60, -4},  {64, 0}};
  EXPECT_EQ(ends, want);
}

TEST_F(Modes, RightAndUpHeldJumpAfterJump) {
  step({Right, Up});
  // The step that ends the first jump runs the walk step at once, which
  // starts the next one: mode never leaves the jump.
  for (int i = 0; i < 49; ++i) {
    step({Right, Up});
    ASSERT_EQ(demo.mode, ModeJumpRight) << "step " << i;
  }
  EXPECT_EQ(snap(), (Snap{ModeJumpRight, 0, 0, 147 + 64, 144, 23 * 15, kJumpTop}));
  for (int i = 0; i < 49; ++i) step({Right, Up});
  EXPECT_EQ(snap(), (Snap{ModeJumpRight, 0, 0, 147 + 128, 144, 23 * 15, kJumpTop}));
}

// Whatever the mode, the clip is one 23x47 frame of the sheet.
TEST_F(Modes, EveryModeSelectsOneWholeFrame) {
  auto clip_size = [] {
    const core::Sprite* s = core::sprite_at(SHEET);
    return std::pair{s->clip_w, s->clip_h};
  };
  const std::pair kFrame{23, 47};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(step({Right}).clipY, kWalkRightTop);
    EXPECT_EQ(clip_size(), kFrame) << "walking right";
    EXPECT_EQ(step({Left}).clipY, kWalkLeftTop);
    EXPECT_EQ(clip_size(), kFrame) << "walking left";
  }
  EXPECT_EQ(step({Up}).clipY, kInPlaceTop);
  EXPECT_EQ(clip_size(), kFrame) << "in place";
  while (demo.mode == ModeInPlace) step({});
  step({Right, Up});
  EXPECT_EQ(step({}).clipY, kJumpTop);
  EXPECT_EQ(clip_size(), kFrame) << "jumping";
}

TEST_F(Modes, KeysDuringAnAnimationOrAJumpAreNotRead) {
  step({Up});
  step({Right});  // ignored: the in-place animation does not poll
  EXPECT_EQ(demo.heroX, 147);
  EXPECT_EQ(demo.mode, ModeInPlace);
}

TEST_F(Modes, InactiveDisplayStopsWalkingButAJumpRunsOn) {
  step({Right});
  fake::window().active = false;
  EXPECT_EQ(step({Right}).heroX, 148);
  fake::window().active = true;
  step({Right, Up});
  fake::window().active = false;
  for (int i = 0; i < 48; ++i) step({});
  EXPECT_EQ(demo.mode, ModeWalk);
  EXPECT_EQ(demo.heroX, 148 + 64);
}

TEST_F(Modes, WalkingOffEitherEdge) {
  for (auto [key, steps, want_x] : {std::tuple{Left, 200, -53}, {Right, 200, 347}}) {
    fake::reset();
    ASSERT_TRUE(start_up());
    for (int i = 0; i < steps; ++i) {
      hold({key});
      run_iteration();
    }
    hold({});
    run_iteration();
    EXPECT_EQ(demo.heroX, want_x);
    // The character is simply clipped; the number keeps its sign.
    const Surface& f = last_frame();
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(number_text(demo.heroX), key == Left ? "-53" : "347");
  }
}

}  // namespace
}  // namespace plimko
