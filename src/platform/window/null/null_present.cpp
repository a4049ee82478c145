// Presenting on the null layer: nothing is shown; each picture and the rows
// handed with it are recorded, and the record says whether pixels were lost.
#include "window/null/null_window.h"
#include "window/shared/reports.h"
#include "window/window.h"

namespace plimko::window {

using null::null_window;

bool restore_if_lost() {
  return null_window().restorable;
}

bool needs_whole_picture() {
  return take(&null_window().lost_picture);
}

void show(const Surface& picture, std::span<const RowRun> changed) {
  null::NullWindow& window = null_window();
  ++window.presents;
  window.changed.assign(changed.begin(), changed.end());
  if (window.on_show) window.on_show(picture);
}

}  // namespace plimko::window
