// Opening, presenting and closing the display: the core's half. The window
// layer (window/window.h) does what needs a real window.
#include "core/display/display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "core/core_state.h"
#include "core/display/changed_rows.h"
#include "plimko/platform.h"
#include "window/window.h"

namespace plimko::core {
namespace {

int open(int width, int height, int depth, const char* title, bool full_screen) {
  if (!CORE.window_started) return 0;  // start_sprites said why
  // The picture's size obeys the images' rule (surface.h), checked before
  // anything changes so that a refused size leaves an open display as it was.
  size_t pixels = 0;
  if (depth != 32 || !checked_pixel_count(width, height, &pixels)) {
    CORE.display_error = "unsupported display size or depth";
    return 0;
  }
  // From here a failure leaves no display open, whatever was open before.
  CORE.window_open = false;
  if (!open_back_buffer(width, height)) {
    CORE.display_error = "out of memory for the back buffer";
    return 0;
  }
  const window::OpenRequest request{width, height, title ? title : "", full_screen};
  const std::optional<window::Opened> opened = window::open(request, &CORE.display_error);
  if (!opened) {
    close_back_buffer();
    return 0;
  }
  CORE.window_open = true;
  // A picture smaller than the last one must still hold the mouse.
  CORE.mouse.x = std::min(CORE.mouse.x, width - 1);
  CORE.mouse.y = std::min(CORE.mouse.y, height - 1);
  CORE.close_requested = false;
  CORE.restore_failed = false;
  CORE.pacer = Pacer{};
  CORE.pacer.period = opened->refresh_period;
  CORE.pacer.presents_wait = opened->presents_wait_for_retrace;
  return 1;
}

}  // namespace

std::chrono::microseconds idle_wait() {
  // A layer that displays nothing has no period; an inactive loop still
  // goes no faster than a 60 Hz screen would take it.
  const auto period = std::chrono::duration_cast<std::chrono::microseconds>(CORE.pacer.period);
  return period > std::chrono::microseconds::zero() ? period : kIdleWaitWithoutPeriod;
}

bool display_open() {
  return CORE.window_open && CORE.back_buffer.open;
}

bool display_active() {
  return display_open() && window::active() && !CORE.restore_failed;
}

void end_for_lost_display(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::exit(1);
}

}  // namespace plimko::core

namespace plimko {

using core::CORE;

int start_sprites() {
  if (CORE.window_started) return 1;
  CORE.window_started = window::start(&CORE.display_error, &core::end_for_lost_display);
  return CORE.window_started ? 1 : 0;
}

int open_display(int width, int height, int depth, const char* title) {
  return core::open(width, height, depth, title, true);
}

int open_window(int width, int height, int depth, const char* title) {
  return core::open(width, height, depth, title, false);
}

const char* display_error() {
  return CORE.display_error.c_str();
}

int present_frame() {
  if (!core::display_open()) return 0;
  const window::Events events = window::handle_events();
  if (!events.display_gone.empty()) core::end_for_lost_display(events.display_gone.c_str());
  if (events.close_requested) CORE.close_requested = true;
  // Nothing to show: sleep until the window has news, at most a frame, so a
  // loop behind other windows neither spins nor misses its coming back.
  if (!window::showing()) {
    window::wait_for_events(core::idle_wait());
    return 0;
  }
  // Lost pixels that cannot be had again leave the display inactive (keys
  // read as not held, the mouse given back) until a later frame can.
  CORE.restore_failed = !window::restore_if_lost();
  if (CORE.restore_failed) {
    window::wait_for_events(core::idle_wait());
    return 0;
  }
  // The rows that changed are worked out here, once, for every layer; all of
  // them when the window lost what it showed.
  const Surface& picture = core::back_buffer();
  const bool whole = window::needs_whole_picture();
  if (CORE.find_changed_rows) {
    if (whole) CORE.shown = Surface{};
    core::changed_rows(picture, &CORE.shown, core::kMergeGap, &CORE.changed);
  } else {
    CORE.shown = Surface{};  // every row, once they are wanted again
    CORE.changed.clear();
  }
  const core::PaceClock::time_point before = CORE.pace_time.now();
  window::show(picture, CORE.changed);
  const core::PaceClock::time_point after = CORE.pace_time.now();
  if (const auto until = core::pace_after_present(&CORE.pacer, before, after))
    CORE.pace_time.sleep_until(*until);
  return 1;
}

int close_requested() {
  return CORE.close_requested ? 1 : 0;
}

void close_display() {
  end_drawing();
  window::close();  // gives the pointer back too
  CORE.mouse.taken = false;
  core::close_back_buffer();
  CORE.shown = Surface{};
  CORE.window_started = false;
  CORE.window_open = false;
  CORE.pacer = core::Pacer{};
  CORE.close_requested = false;
  CORE.restore_failed = false;
}

}  // namespace plimko
