// Which rows of the picture changed since the window was last handed it:
// worked out once, here, so that every window layer sends only those.
#pragma once

#include <vector>

#include "pixels/surface.h"
#include "window/window.h"

namespace plimko::core {

// Changed rows a few apart go as one run rather than many small ones.
inline constexpr int kMergeGap = 8;

// The picture rows that differ from `shown` (a copy of what the window was
// last handed) go into `runs`, runs fewer than `merge_gap` rows apart joined
// into one; `shown` becomes a copy of the picture. Every row differs from a
// copy of another size, so an empty `shown` means "all of it".
void changed_rows(const Surface& picture, Surface* shown, int merge_gap,
                  std::vector<window::RowRun>* runs);

}  // namespace plimko::core
