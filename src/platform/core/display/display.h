// The display as the rest of the core sees it.
#pragma once

namespace plimko::core {

// A window shows the back buffer (open_display or open_window succeeded and
// close_display has not run since).
bool display_open();

// Open, and the window is in front: input is the program's and frames show.
bool display_active();

}  // namespace plimko::core
