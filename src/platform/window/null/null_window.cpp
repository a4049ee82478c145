// The null layer's lifetime: its record, and starting, opening and closing
// as the record allows. No events ever arrive; a close request or a lost
// display is whatever the record holds.
#include "window/null/null_window.h"

#include <optional>

#include "window/shared/reports.h"
#include "window/window.h"

namespace plimko::window {

namespace null {
namespace {

NullWindow g_null_window;

}  // namespace

NullWindow& null_window() {
  return g_null_window;
}

void reset_null_window() {
  // Assigns in place, so references from null_window() stay valid; on_show is dropped as well.
  g_null_window = NullWindow{};
}

}  // namespace null

using null::g_null_window;

bool start(std::string* error, EndForLostDisplay lost) {
  if (!g_null_window.can_start) {
    *error = "no display (the null window layer was told so)";
    return false;
  }
  g_null_window.started = true;
  g_null_window.end_for_lost_display = lost;
  return true;
}

std::optional<Opened> open(const OpenRequest& request, std::string* error) {
  if (!g_null_window.started || !g_null_window.can_open) {
    *error = "no display (the null window layer was told so)";
    return std::nullopt;
  }
  g_null_window.open = true;
  g_null_window.opened = request;
  g_null_window.opened.title = "";
  return Opened{g_null_window.refresh_period, g_null_window.presents_wait};
}

void close() {
  g_null_window.started = false;
  g_null_window.end_for_lost_display = nullptr;
  g_null_window.open = false;
  g_null_window.mouse_grabbed = false;
}

Events handle_events() {
  return Events{take(&g_null_window.close_requested), take(&g_null_window.display_gone)};
}

bool active() {
  return g_null_window.open && g_null_window.active;
}

// Inactive and full screen gives false; inactive but windowed still gives true.
bool showing() {
  // The null window is never minimised: an ordinary one always shows.
  return g_null_window.open && (g_null_window.active || !g_null_window.opened.full_screen);
}

void wait_for_events(std::chrono::microseconds at_most) {
  // No events ever arrive here: the request is recorded, nothing waits.
  ++g_null_window.waits;
  g_null_window.last_wait = at_most;
}

}  // namespace plimko::window
