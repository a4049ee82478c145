// The animation rows: picking one with the keys, and playing it.
#include <plimko/platform.h>

#include "viewer.h"

namespace sheet {
namespace {

// PC scan codes.
constexpr int kKeyEscape = 1;
constexpr int kKeyQ = 16;
constexpr int kKeyUp = 200;
constexpr int kKeyDown = 208;

}  // namespace

bool handle_keys(Viewer* v) {
  plimko::poll_keyboard();
  if (plimko::key_held(kKeyEscape) || plimko::key_held(kKeyQ)) return false;
  const bool up = plimko::key_held(kKeyUp) != 0, down = plimko::key_held(kKeyDown) != 0;
  int row = v->row;
  // Adding kRowCount - 1 steps back without going negative: from row 0, 3 % 4 gives the last row.
  // Both keys pressed at once cancel out.
  if (up && !v->up_held) row = (row + kRowCount - 1) % kRowCount;
  if (down && !v->down_held) row = (row + 1) % kRowCount;
  if (row != v->row) {
    v->row = row;
    // Rows differ in length: step 16 of the first row would lie outside one of 8 frames.
    v->step = 0;
    v->tick = 0;
  }
  v->up_held = up;
  v->down_held = down;
  return true;
}

void advance(Viewer* v) {
  if (++v->tick < kTicksPerFrame) return;
  v->tick = 0;
  v->step = (v->step + 1) % kRows[v->row].frames;
}

int current_frame(const Viewer& v) {
  const Row& row = kRows[v.row];
  // With 8 frames played backwards, steps 0 to 7 give frames 7 to 0.
  return row.backwards ? row.frames - 1 - v.step : v.step;
}

}  // namespace sheet
