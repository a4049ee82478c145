// The display as the rest of the core sees it.
#pragma once

#include <chrono>

namespace plimko::core {

// A window shows the back buffer (open_display or open_window succeeded and
// close_display has not run since).
bool display_open();

// Open, and the window is in front: input is the program's and frames show.
bool display_active();

// The one place the platform ends the program: the display is gone, and
// with it the only way to click the program away. `why` goes to stderr as
// one line; the status is 1. Handed to the window layer at start
// (window::EndForLostDisplay) for where it cannot return to report.
[[noreturn]] void end_for_lost_display(const char* why);

// How long present_frame waits for window events when it shows nothing: the
// refresh period, or kIdleWaitWithoutPeriod where the layer has none.
inline constexpr std::chrono::microseconds kIdleWaitWithoutPeriod{16667};
std::chrono::microseconds idle_wait();

}  // namespace plimko::core
