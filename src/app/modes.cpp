// The character's mode machine: walking, the in-place animation and the jump.
#include <plimko/platform.h>

#include "demo_state.h"

namespace plimko {
namespace {

// The character sheet: 23x47 frames, frame k of a row at x = 23 k.
constexpr int kFrameWidth = 23;
constexpr int kFrameHeight = 47;
constexpr int kInPlaceRow = 0;
constexpr int kWalkRightRow = 94;
constexpr int kWalkLeftRow = 141;
constexpr int kJumpRow = 188;

constexpr int kLastWalkFrame = 7;
constexpr int kLastInPlaceFrame = 16;
constexpr int kLastJumpFrame = 15;

constexpr int kKeyUp = 200;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;

// How far the character moves when each jump frame ends.
struct Step {
  int dx, dy;
};
constexpr Step kJumpArc[kLastJumpFrame + 1] = {
    {4, -4}, {4, -4}, {4, -4}, {4, -4}, {4, -4}, {4, -4}, {4, -1}, {4, -1},
    {4, 1},  {4, 1},  {4, 4},  {4, 4},  {4, 4},  {4, 4},  {4, 4},  {4, 4},
};

void select_frame(int row_top) {
  set_sprite_clip(SHEET, kFrameWidth * demo.frame, row_top, kFrameWidth, kFrameHeight);
}

// Counts one step towards the next animation frame; true when it is due.
bool frame_due() {
  demo.tick += 1;
  if (demo.tick != demo.ticksPerFrame) return false;
  demo.tick = 0;
  return true;
}

}  // namespace

void walk_step() {
  poll_keyboard();
  if (key_held(kKeyRight)) {
    if (key_held(kKeyUp)) {
      demo.mode = ModeJumpRight;
      demo.frame = 0;
      return;
    }
    demo.heroX += 1;
    if (frame_due()) {
      demo.frame += 1;
      if (demo.frame > kLastWalkFrame) demo.frame = 0;
    }
    select_frame(kWalkRightRow);
  }
  if (key_held(kKeyLeft)) {
    if (key_held(kKeyUp)) return;
    demo.heroX -= 1;
    if (frame_due()) {
      demo.frame -= 1;
      if (demo.frame < 0) demo.frame = kLastWalkFrame;
    }
    select_frame(kWalkLeftRow);
  }
  if (key_held(kKeyUp)) {
    demo.frame = 0;
    demo.mode = ModeInPlace;
  }
}

void in_place_step() {
  if (frame_due()) {
    demo.frame += 1;
    if (demo.frame > kLastInPlaceFrame) {
      demo.frame = 0;
      demo.mode = ModeWalk;
    }
  }
  select_frame(kInPlaceRow);
}

void jump_right_step() {
  // Sixteen tests in a row, each seeing the frame as the earlier ones left
  // it: the test after a frame ends already counts a step of the next frame.
  for (int k = 0; k <= kLastJumpFrame; ++k) {
    if (demo.frame != k) continue;
    if (frame_due()) {
      demo.heroX += kJumpArc[k].dx;
      demo.heroY += kJumpArc[k].dy;
      demo.frame += 1;
      if (demo.frame > kLastJumpFrame) {
        demo.frame = 0;
        demo.mode = ModeWalk;
        return;
      }
    }
  }
  select_frame(kJumpRow);
}

// Each test reads the mode the step before it left, so one iteration can run
// up to three steps: a jump that ends hands over to walk_step() at once
// (which may start the next jump, or the in-place animation, whose first
// step then runs too). Frame counts of the animations depend on it.
void dispatch_mode() {
  if (demo.mode == ModeJumpRight) jump_right_step();
  if (demo.mode == ModeWalk) walk_step();
  if (demo.mode == ModeInPlace) in_place_step();
}

}  // namespace plimko
