/*
 * Calling unsettle starts the wait; no timer ends it, but the first motion late enough.
 */
#include "window/web/web_settle.h"

#include <cmath>

namespace plimko::window::web {

void unsettle(Settle* settle, double now_ms) {
  if (!std::isfinite(now_ms)) return;
  settle->settling = true;
  settle->since_ms = now_ms;
}

bool motion_counts(Settle* settle, double now_ms) {
  if (!settle->settling) return true;
  if (!std::isfinite(now_ms)) return false;
  // Otherwise motion would stay dropped until the clock had caught up with since_ms.
  if (now_ms < settle->since_ms) settle->since_ms = now_ms;
  if (now_ms - settle->since_ms < kSettleMs) return false;
  settle->settling = false;
  return true;
}

}  // namespace plimko::window::web
