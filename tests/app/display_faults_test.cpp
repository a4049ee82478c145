// Faults of the display on the software core: focus that goes and comes back,
// and window pixels that cannot be taken again for a while. Each run is compared
// with a run of the same input where nothing went wrong.
#include <functional>
#include <optional>

#include "demo_fixture.h"

namespace plimko {
namespace {

constexpr int Up = 200, Right = 205;

// Everything one iteration leaves that a fault could disturb.
struct Step {
  int mode, frame, tick, heroX, heroY, mouseX, mouseY, keyColour;
  int clipX, clipY, clipW, clipH;
  uint32_t key;
  std::optional<Surface> shown;  // the frame presented, if any

  bool same_state(const Step& o) const {
    return std::tie(mode, frame, tick, heroX, heroY, mouseX, mouseY, keyColour, clipX, clipY, clipW,
                    clipH, key) == std::tie(o.mode, o.frame, o.tick, o.heroX, o.heroY, o.mouseX,
                                            o.mouseY, o.keyColour, o.clipX, o.clipY, o.clipW,
                                            o.clipH, o.key);
  }
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
  return os << "{mode " << s.mode << ", frame " << s.frame << ", tick " << s.tick << ", at "
            << s.heroX << "," << s.heroY << ", clip " << s.clipX << "," << s.clipY << " " << s.clipW
            << "x" << s.clipH << ", key " << s.key << (s.shown ? ", shown}" : "}");
}

// Both steps presented a frame, and the same one.
bool same_frame_shown(const Step& a, const Step& b) {
  return a.shown && b.shown && a.shown->width == b.shown->width &&
         a.shown->height == b.shown->height && a.shown->pixels == b.shown->pixels;
}

class DisplayFaults : public testing::DemoTest {
 protected:
  // A fresh start-up, then `iterations` iterations, with `before(i)` setting
  // up the window before iteration i.
  std::vector<Step> run(int iterations, const std::function<void(int)>& before) {
    fake::reset();
    if (!start_up()) {
      ADD_FAILURE() << "start-up failed";
      return {};
    }
    std::vector<Step> steps;
    for (int i = 0; i < iterations; ++i) {
      before(i);
      const size_t shown_before = fake::frames().presented.size();
      run_iteration();
      const core::Sprite* s = core::sprite_at(SHEET);
      Step step{demo.mode,   demo.frame,  demo.tick,      demo.heroX,  demo.heroY,
                demo.mouseX, demo.mouseY, demo.keyColour, s->clip_x,   s->clip_y,
                s->clip_w,   s->clip_h,   s->key,         std::nullopt};
      if (fake::frames().presented.size() > shown_before) step.shown = last_frame();
      steps.push_back(step);
    }
    return steps;
  }

  // The sheet and the background still hold exactly the files' pixels.
  static void expect_images_untouched() {
    const core::Sprite* sheet = core::sprite_at(SHEET);
    const core::Sprite* back = core::sprite_at(BACKDROP);
    ASSERT_TRUE(sheet && back);
    ASSERT_EQ(sheet->image.width, 391);
    ASSERT_EQ(back->image.width, 320);
    for (int y = 0; y < sheet->image.height; ++y)
      for (int x = 0; x < sheet->image.width; ++x)
        ASSERT_EQ(sheet->image.row(y)[x], testing::sheet_pixel(x, y)) << x << "," << y;
    for (int y = 0; y < back->image.height; ++y)
      for (int x = 0; x < back->image.width; ++x)
        ASSERT_EQ(back->image.row(y)[x], testing::backdrop_pixel(x, y)) << x << "," << y;
  }

  // The faulty run is the calm one step for step, but shows nothing in steps
  // [gone, back); the first frame after is whole and as it would have been.
  static void expect_calm_but_unseen(const std::vector<Step>& calm, const std::vector<Step>& faulty,
                                     int gone, int back) {
    ASSERT_EQ(faulty.size(), calm.size());
    for (size_t i = 0; i < calm.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      EXPECT_TRUE(faulty[i].same_state(calm[i])) << faulty[i] << " vs " << calm[i];
      const bool unseen = static_cast<int>(i) >= gone && static_cast<int>(i) < back;
      EXPECT_EQ(faulty[i].shown.has_value(), !unseen);
      if (!unseen) {
        ASSERT_TRUE(same_frame_shown(faulty[i], calm[i]));
      }
    }
  }

  // Right is held throughout, and `fault(true)` puts a fault in place for
  // steps [from, back): walking stands still meanwhile, so the faulty run is
  // the calm one held at step from - 1, then the calm one late by the steps
  // it stood, showing the same frames. Returns the faulty run.
  std::vector<Step> expect_walk_waits_out(int from, int back, int steps,
                                          const std::function<void(bool)>& fault) {
    const auto script = [&](bool faulty) {
      return [&, faulty](int i) {
        hold({Right});
        fault(faulty && i >= from && i < back);
      };
    };
    const std::vector<Step> calm = run(steps, script(false));
    const std::vector<Step> faulty = run(steps, script(true));
    EXPECT_EQ(faulty.size(), calm.size());
    if (faulty.size() != calm.size() || calm.empty()) return faulty;
    EXPECT_GT(calm.back().heroX, calm.front().heroX);
    for (int i = 0; i < steps; ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const int same_as = i < from ? i : i < back ? from - 1 : i - (back - from);
      EXPECT_TRUE(faulty[i].same_state(calm[same_as])) << faulty[i] << " vs " << calm[same_as];
      if (i >= back) {
        EXPECT_TRUE(same_frame_shown(faulty[i], calm[same_as]));
      }
    }
    return faulty;
  }

  static void hold(std::initializer_list<int> keys) {
    fake::window().keys = {};
    for (int k : keys) fake::window().keys[k] = true;
  }
};

TEST_F(DisplayFaults, FocusLostDuringTheAnimationLetsItRunOnAndChangesNothingElse) {
  write_images();
  // Up starts the in-place animation (68 steps); focus goes at step 5 and
  // comes back at step 40, while it still runs.
  constexpr int kGone = 5, kBack = 40, kSteps = 90;
  const auto script = [](bool lose_focus) {
    return [lose_focus](int i) {
      hold(i == 0 ? std::initializer_list<int>{Up} : std::initializer_list<int>{});
      fake::window().active = !lose_focus || i < kGone || i >= kBack;
    };
  };
  const std::vector<Step> calm = run(kSteps, script(false));
  const std::vector<Step> faulty = run(kSteps, script(true));
  ASSERT_EQ(calm.size(), static_cast<size_t>(kSteps));
  ASSERT_EQ(calm[kGone].mode, ModeInPlace);
  ASSERT_EQ(calm[kBack].mode, ModeInPlace);
  ASSERT_EQ(calm.back().mode, ModeWalk);
  expect_calm_but_unseen(calm, faulty, kGone, kBack);
  expect_images_untouched();
}

TEST_F(DisplayFaults, FocusLostWhileWalkingStopsTheWalkUntilItComesBack) {
  write_images();
  // Right is held throughout; focus is away for steps 10 to 29. Walking
  // stands still meanwhile, so afterwards the run is the calm one, late.
  expect_walk_waits_out(10, 30, 60, [](bool away) { fake::window().active = !away; });
  expect_images_untouched();
}

TEST_F(DisplayFaults, LostWindowThatCannotBeTakenAgainIsInactiveUntilItCan) {
  write_images();
  // Right is held throughout; the window's pixels cannot be taken again
  // from step 8 to step 49. Each of those presents fails and leaves the
  // display inactive, so their input steps read no key held and walking
  // stands still, as when the focus goes; step 50 takes the pixels again,
  // shows the picture whole and walks on, late by the steps it stood.
  constexpr int kLost = 8, kRestored = 50;
  const std::vector<Step> faulty = expect_walk_waits_out(
      kLost, kRestored, 80, [](bool broken) { fake::window().restorable = !broken; });
  for (int i = 0; i < static_cast<int>(faulty.size()); ++i) {
    const bool unseen = i >= kLost && i < kRestored;
    EXPECT_EQ(faulty[i].shown.has_value(), !unseen) << "step " << i;
  }
  expect_images_untouched();
}

}  // namespace
}  // namespace plimko
