// The window boundary: everything a window layer provides to the software
// core, and nothing else. Calls go one way: the core decides and asks, a
// window layer converts what it is handed and sends it, and answers with
// data. The one exception is the core's way out when the display is gone
// (EndForLostDisplay), handed to start() for where a layer cannot return.
// A window layer never reads or writes the core's state; it includes
// this header, its own files, window/shared/ (pure helpers two layers or
// more use) and pixels/ (the surface type, which neither side owns), and
// nothing of the core (scripts/check-boundary).
//
// Exactly one window layer is linked into a program:
//   window/sdl/   a real window over SDL2 (X11, Wayland, Windows)
//   window/web/   a canvas in a web page, over emscripten's html5.h
//   window/null/  no window at all: everything succeeds, nothing is shown,
//                 input is whatever its record holds, and what it was handed
//                 is recorded (tests, benchmarks, headless tools)
//
// The sections below are the files every layer has, each named for its
// layer: LAYER_window.cpp the lifetime (starting, opening, events, closing),
// LAYER_present.cpp presenting, LAYER_input.cpp input; its state is one
// record in a header of its own. The null layer is the template for a new
// layer: those files, each function in its place, and nothing else.
//
// This header holds data types and the functions the core calls, nothing a
// layer calls: the helpers layers share to build their answers (each handed
// over once, mouse input summed within bounds) are window/shared/reports.h.
//
// Every function here is called by the core alone (core/display/display.cpp
// and core/input/input.cpp), on the program's thread. Per function: what it
// does; when, and from which platform operation.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "pixels/surface.h"

namespace plimko::window {

// =============================================================================
// Lifetime: LAYER_window.cpp

// How the picture goes on the screen.
struct OpenRequest {
  int width = 0;  // the picture's size, in picture pixels
  int height = 0;
  const char* title = "";
  // Over the whole screen, borderless, pointer hidden; otherwise an ordinary
  // window that can be moved, resized and closed.
  bool full_screen = true;
};

// What a layer knows once its window is open: what the core paces frames by.
struct Opened {
  // The display's refresh period, or zero where nothing is displayed and so
  // nothing needs pacing.
  std::chrono::microseconds refresh_period{};
  // Whether show() waits for the display's retrace. When it does not, the
  // core paces frames by the clock from the first; when it says it does, the
  // core still checks by timing that it really does.
  bool presents_wait_for_retrace = false;
};

// What handling the waiting window events found.
struct Events {
  bool close_requested = false;  // close button, Alt+F4, the window manager
  // Empty while the display is there. Once the connection to the display
  // server has broken, one line saying so: the core then ends the program.
  std::string display_gone;
};

// The core's one way out once the display is gone: `why` as one line on
// stderr, then the process ends with status 1; it never returns. A layer
// reports the loss as data (Events::display_gone) wherever it can, and calls
// this only from where it cannot return to the core at all: Xlib's handler
// for a broken connection, after which Xlib would end the process itself.
using EndForLostDisplay = void (*)(const char* why);

// Starts the window system and creates the window, hidden. False, with the
// reason in `error`, when there is no display to show a window on. The
// layer keeps `lost` until close. When: start_sprites, once until close.
bool start(std::string* error, EndForLostDisplay lost);

// Shows the window for a picture of request.width x request.height, cleared
// to black, and says what the layer now knows of it. Nothing, with the
// reason in `error`, when it cannot be shown. When: open_display and
// open_window, after the core has accepted the size and made the picture.
std::optional<Opened> open(const OpenRequest& request, std::string* error);

// Destroys the window, gives the pointer back and stops the window system.
// Safe to call in any state, more than once. When: close_display.
void close();

// Handles every waiting window event: the program's only event handling,
// and where a layer finds its display gone. When: first thing in each
// present_frame.
Events handle_events();

// False while the window has lost focus, is minimised or was never opened:
// input is then not the program's. When: each poll and present, through the
// core's display_active.
bool active();

// Whether a frame shown now would be seen: a full-screen window only while
// active, an ordinary one also behind other windows, as long as it is not
// minimised. When: present_frame, after handle_events.
bool showing();

// Returns when a window event is waiting, or after at_most, whichever comes
// first; the event is left for handle_events. A layer with nothing to wait
// for returns at once. When: present_frame, when it shows nothing, so that a
// loop behind other windows sleeps instead of spinning.
void wait_for_events(std::chrono::microseconds at_most);

// =============================================================================
// Presenting: LAYER_present.cpp

// Rows [first, end) of the picture.
struct RowRun {
  int first = 0;
  int end = 0;
};

// Takes the window's pixels again when they were lost (a new size, a reset
// of the device). False when it cannot, which leaves the display inactive.
// When: present_frame, before each show.
bool restore_if_lost();

// True when the window no longer shows the last picture it was handed, in
// whole or in part (new pixels, an expose, a show that failed): the core
// then hands over every row at the next show. When: present_frame, just
// before each show.
bool needs_whole_picture();

// Puts the finished picture on the screen: `changed` lists, in order and
// without overlap, the rows that differ from the picture handed last time
// (every row, when needs_whole_picture said so or the size changed; none,
// when nothing changed, or in a benchmark that has the core skip working
// them out: CoreState::find_changed_rows). Returns once the display has it;
// the core decides whether to wait for the next frame. When: present_frame,
// once a frame.
void show(const Surface& picture, std::span<const RowRun> changed);

// =============================================================================
// Input: LAYER_input.cpp

// Mouse input since the core last asked: motion in picture pixels, summed,
// or a place to go to, and each button's last change. Bounded whatever
// arrives (each value within kMotionLimit, however much is summed; layers
// fill it with window/shared/reports.h), so input nobody asks for costs
// nothing.
struct MouseReport {
  static constexpr long long kMotionLimit = 1LL << 40;  // no sum can overflow
  long long dx = 0, dy = 0;
  std::array<int, 3> last_change{-1, -1, -1};  // buttons 1..3: -1 none, 0 release, 1 press
  // A picture pixel the mouse is to go to instead of moving (where the
  // pointer cannot be taken, it goes where the pointer is): the core clamps
  // it to the picture, whatever the mouse's place was.
  bool placed = false;
  long long x = 0, y = 0;
};

// The mouse input that arrived since the last call. When: poll_mouse (the
// input is dropped while the display is inactive).
MouseReport take_mouse_input();

// Takes the mouse for the program (hidden, relative motion), or gives it
// back. When: poll_mouse, as the display becomes active or stops being so;
// release_mouse.
void grab_mouse(bool take);

// Fills down[code] for every key held, in keyboard scan-code numbering; false
// when the keyboard cannot be read. When: poll_keyboard, while active.
bool read_keys(std::array<bool, 256>* down);

}  // namespace plimko::window
