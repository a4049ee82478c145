#include "window/null/null_window.h"

#include <optional>

namespace plimko::window {

namespace null {
namespace {

NullWindow g_null_window;

}  // namespace

NullWindow& null_window() {
  return g_null_window;
}

void reset_null_window() {
  g_null_window = NullWindow{};
}

}  // namespace null

using null::g_null_window;

bool start(std::string* error) {
  if (!g_null_window.can_start) {
    *error = "no display (the null window layer was told so)";
    return false;
  }
  g_null_window.started = true;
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
  // Nothing is displayed: no refresh period, so no pacing; and show()
  // returns at once.
  return Opened{std::chrono::microseconds::zero(), false};
}

void close() {
  g_null_window.started = false;
  g_null_window.open = false;
  g_null_window.mouse_grabbed = false;
}

Events handle_events() {
  return Events{take(&g_null_window.close_requested)};
}

bool active() {
  return g_null_window.open && g_null_window.active;
}

bool showing() {
  // The null window is never minimised: an ordinary one always shows.
  return g_null_window.open && (g_null_window.active || !g_null_window.opened.full_screen);
}

bool restore_if_lost() {
  return g_null_window.restorable;
}

bool wants_changed_rows() {
  return g_null_window.wants_changed_rows;
}

bool needs_whole_picture() {
  return take(&g_null_window.lost_picture);
}

void show(const Surface& picture, std::span<const RowRun> changed) {
  ++g_null_window.presents;
  g_null_window.changed.assign(changed.begin(), changed.end());
  if (g_null_window.on_show) g_null_window.on_show(picture);
}

MouseReport take_mouse_input() {
  return take(&g_null_window.mouse);
}

void grab_mouse(bool take) {
  g_null_window.mouse_grabbed = take;
}

bool read_keys(std::array<bool, 256>* down) {
  if (!g_null_window.keys_readable) return false;
  *down = g_null_window.keys;
  return true;
}

void wait_for_events(std::chrono::microseconds at_most) {
  // No events ever arrive here: the request is recorded, nothing waits.
  ++g_null_window.waits;
  g_null_window.last_wait = at_most;
}

}  // namespace plimko::window
