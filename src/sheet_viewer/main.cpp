// plimko-sheet: shows a character sheet with its frame grid and plays one of
// its animation rows, for the artist drawing it.
#include <plimko/platform.h>

#include <cstdio>
#include <cstring>

#include "viewer.h"

namespace sheet {
namespace {

constexpr const char* kUsage =
    "usage: plimko-sheet [--help] IMAGE\n"
    "\n"
    "Shows a plimko character sheet (BMP, PNG or JPEG) with its 23x47 frame\n"
    "grid, the key colour (the top-left pixel) as a checkerboard, and the\n"
    "selected animation row playing beside it at the demo's speed.\n"
    "\n"
    "  Up, Down     select the row: in place, walk right, walk left, jump\n"
    "  Escape, Q    quit (so does closing the window)\n";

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
  if (up && !v->up_held) row = (row + kRowCount - 1) % kRowCount;
  if (down && !v->down_held) row = (row + 1) % kRowCount;
  if (row != v->row) {
    v->row = row;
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
  return row.backwards ? row.frames - 1 - v.step : v.step;
}

}  // namespace sheet

int main(int argc, char** argv) {
  const char* path = nullptr;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!options_done && (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"))) {
      std::fputs(sheet::kUsage, stdout);
      return 0;
    }
    if (!options_done && !std::strcmp(arg, "--")) {
      options_done = true;
    } else if (!options_done && arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "plimko-sheet: unknown option '%s'\n%s", arg, sheet::kUsage);
      return 2;
    } else if (path) {
      std::fprintf(stderr, "plimko-sheet: one image at a time\n%s", sheet::kUsage);
      return 2;
    } else {
      path = arg;
    }
  }
  if (!path) {
    std::fputs(sheet::kUsage, stderr);
    return 2;
  }

  sheet::Viewer viewer;
  if (!sheet::start_up(path, &viewer)) return 1;
  while (sheet::handle_keys(&viewer)) {
    sheet::compose(viewer);
    // Paced to the display; while the window is minimised nothing is
    // presented and present_frame waits for the window's news instead.
    const bool shown = plimko::present_frame() != 0;
    if (plimko::close_requested()) break;
    if (shown) sheet::advance(&viewer);
  }
  sheet::shut_down();
  return 0;
}
