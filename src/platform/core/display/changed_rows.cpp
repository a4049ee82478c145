/*
 * Compares the picture with the shown copy row by row and updates each differing row there, so the
 * next call reports only newer changes.
 */
#include "core/display/changed_rows.h"

#include <cstring>

namespace plimko::core {

void changed_rows(const Surface& picture, Surface* shown, int merge_gap,
                  std::vector<window::RowRun>* runs) {
  runs->clear();
  if (picture.empty()) return;
  if (shown->width != picture.width || shown->height != picture.height) {
    *shown = picture;
    runs->push_back({0, picture.height});
    return;
  }
  const size_t row_bytes = static_cast<size_t>(picture.width) * sizeof(uint32_t);
  for (int y = 0; y < picture.height; ++y) {
    if (std::memcmp(picture.row(y), shown->row(y), row_bytes) == 0) continue;
    std::memcpy(shown->row(y), picture.row(y), row_bytes);
    // A run's end is exclusive: with a merge gap of 8, a run ending at 5 absorbs row 12 (7 < 8)
    // but not row 13.
    if (!runs->empty() && y - runs->back().end < merge_gap)
      runs->back().end = y + 1;
    else
      runs->push_back({y, y + 1});
  }
}

}  // namespace plimko::core
