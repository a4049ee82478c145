// plimko-sheet: shows a character sheet with its frame grid and plays one of
// its animation rows, for the artist drawing it, and follows its saves.
#include <plimko/platform.h>

#include <chrono>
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
    "selected animation row playing beside it at the demo's speed. Each save\n"
    "of the file shows within about a second.\n"
    "\n"
    "  Up, Down     select the row: in place, walk right, walk left, jump\n"
    "  Escape, Q    quit (so does closing the window)\n";

}  // namespace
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
    if (sheet::kFollowsTheFile && !sheet::follow_file(&viewer, std::chrono::steady_clock::now())) {
      sheet::shut_down();
      return 1;
    }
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
