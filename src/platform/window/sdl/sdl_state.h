// The SDL window layer's state, in one record, and what its files offer each
// other. One file per facility:
//   sdl_window.cpp            the window and its lifetime, its events, the
//                             desktop changing size
//   sdl_present.cpp           choosing how frames reach the screen
//                             (sdl_present_path.h: the decisions); showing
//   sdl_surface_present.cpp   ... through the window's own pixels
//   sdl_renderer_present.cpp  ... through a renderer (sdl_placement.h:
//                             where the picture lies on either, its copy
//                             scaled into the window's pixels)
//   sdl_input.cpp             mouse and keyboard (sdl_input_translation.h:
//                             the pure part)
//   sdl_x11.cpp               X11 facts: direct rendering, the screen's
//                             size; full screen asked before mapping; a
//                             broken X connection
//   sdl_wayland.cpp           a broken Wayland connection; presents paced
//                             by the frame callback of their own commit
//   sdl_video_driver.cpp      which video driver first (the pure decision)
//   sdl_posix.cpp             SIGPIPE, and stopping from the terminal
//   sdl_win32.cpp             DPI, the Windows keys (sdl_windows_keys.h:
//                             which presses are kept), full screen before
//                             showing, Ctrl+C in the console
//   sdl_icon_pixels.cpp       the window's icon (made by tools/make_art)
#pragma once

#include <SDL.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "window/sdl/sdl_placement.h"
#include "window/sdl/sdl_present_path.h"
#include "window/sdl/sdl_windows_keys.h"
#include "window/shared/motion.h"
#include "window/window.h"

struct _XDisplay;
struct wl_display;
struct wl_event_queue;
struct wl_interface;
struct wl_proxy;

namespace plimko::window::sdl {

// libX11's calls that SDL does not make for us, found in SDL's own copy.
struct X11Link {
  void* library = nullptr;
  _XDisplay* display = nullptr;
  int (*query_extension)(_XDisplay*, const char*, int*, int*, int*) = nullptr;
  int (*get_geometry)(_XDisplay*, unsigned long, unsigned long*, int*, int*, unsigned*, unsigned*,
                      unsigned*, unsigned*) = nullptr;
  unsigned long (*default_root)(_XDisplay*) = nullptr;
  unsigned long window = 0;  // the program's own
  unsigned long (*intern_atom)(_XDisplay*, const char*, int) = nullptr;
  int (*change_property)(_XDisplay*, unsigned long, unsigned long, unsigned long, int, int,
                         const unsigned char*, int) = nullptr;
};

// Xlib's handler for a broken connection, ours while the video system is up,
// and the one it replaced.
struct X11Watch {
  void* library = nullptr;
  using Handler = int (*)(_XDisplay*);
  Handler (*set_handler)(Handler) = nullptr;
  Handler before = nullptr;
};

// libwayland-client's error check and the calls that wait for the
// compositor's frame callback, in SDL's own copy.
struct WaylandLink {
  void* library = nullptr;
  wl_display* display = nullptr;
  int (*get_error)(wl_display*) = nullptr;
  // The frame callbacks (sdl_wayland.cpp), on a queue of their own.
  wl_proxy* surface = nullptr;  // a wrapper of the window's wl_surface
  wl_event_queue* queue = nullptr;
  wl_proxy* callback = nullptr;  // the one asked for the last present
  bool frame_done = false;
  SDL_Renderer* unsynced = nullptr;  // the renderer whose SDL vsync is off
  const wl_interface* callback_interface = nullptr;
  wl_event_queue* (*create_queue)(wl_display*) = nullptr;
  void (*destroy_queue)(wl_event_queue*) = nullptr;
  void* (*create_wrapper)(void*) = nullptr;
  void (*destroy_wrapper)(void*) = nullptr;
  void (*set_queue)(wl_proxy*, wl_event_queue*) = nullptr;
  uint32_t (*get_version)(wl_proxy*) = nullptr;
  wl_proxy* (*marshal_flags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t,
                             ...) = nullptr;
  int (*add_listener)(wl_proxy*, void (**)(void), void*) = nullptr;
  void (*destroy_proxy)(wl_proxy*) = nullptr;
  int (*flush)(wl_display*) = nullptr;
  int (*get_fd)(wl_display*) = nullptr;
  int (*prepare_read_queue)(wl_display*, wl_event_queue*) = nullptr;
  int (*read_events)(wl_display*) = nullptr;
  void (*cancel_read)(wl_display*) = nullptr;
  int (*dispatch_queue_pending)(wl_display*, wl_event_queue*) = nullptr;
};

struct State {
  // The window and its lifetime (sdl_window.cpp).
  bool video = false;        // SDL's video subsystem is up
  bool decorations = false;  // started with libdecor allowed (Wayland)
  SDL_Window* window = nullptr;
  // The core's way out, for where a lost display cannot be reported (start).
  EndForLostDisplay end_for_lost_display = nullptr;
  bool full_screen = true;
  int width = 0, height = 0;  // the picture's
  bool focused = true;        // the window has just taken the screen
  bool minimised = false;
  bool just_continued = false;  // stopped and continued since the last event handling
  // Full screen still to be asked for, once the first picture is up (where
  // it could not be asked for before the window showed).
  bool full_screen_pending = false;
  // On Wayland the compositor puts a new window on the output it chooses
  // (the pointer's, the focused one) and full screen goes to the output the
  // window is on: asked once the window is seen on an output other than the
  // first, or after this many more pictures.
  int pictures_before_full_screen = 0;
  // How long a frame stays up: `retraces` of the display's refresh period
  // (more than one on fast displays, window/shared/retraces.h).
  std::chrono::microseconds period{16667};
  int retraces = 1;
  int desktop_width = 0, desktop_height = 0;  // what a full-screen window was fitted to
  int frames_since_desktop_check = 0;

  // Presenting (sdl_present.cpp). How the picture sits on the window's
  // pixels or the renderer's output, whatever the path.
  Placement at;
  // Window pixels per unit of the window's size and of its input: more than
  // 1 where the output is scaled (Wayland at 200 %: 2).
  int density = 1;
  // The window's pixels are lost (a new size, a failed send): taken again
  // before the next frame.
  bool pixels_lost = true;
  // The window no longer shows all of the last picture it was handed: the
  // core is told, and hands every row over next time.
  bool picture_lost = true;
  // The whole window, bands and all, is still to be sent.
  bool whole_window_unsent = true;
  bool path_chosen = false;

  // The window's own pixels (sdl_surface_present.cpp), which SDL replaces
  // when the window changes size. The bands around the picture are painted
  // once per surface, at its first show, together with the picture, and the
  // whole window sent then; later frames send only the picture rows that
  // changed.
  SDL_Surface* surface = nullptr;
  int surface_width = 0, surface_height = 0, surface_pitch = 0;
  bool bands_unpainted = true;
  bool same_format = false;  // 32-bit 0x00RRGGBB like ours: scaled directly
  std::vector<SDL_Rect> rects;

  // Or a renderer (sdl_renderer_present.cpp): a streaming texture of the
  // picture, scaled by the same whole number onto black.
  bool ask_vsync = true;  // false where no swap control can be had
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool renderer_vsync = false;  // its presents wait for the retrace
  int presents_per_frame = 1;   // where the swap interval cannot say `retraces`
  int output_width = 0, output_height = 0;

  // Input (sdl_input.cpp): mouse input not yet asked for, and what is left
  // of a picture pixel of motion on each axis.
  MouseReport mouse;
  MotionLeftOver motion_left_over;

  // The display system's own links (sdl_x11.cpp, sdl_wayland.cpp).
  X11Link x11;
  X11Watch x11_watch;
  WaylandLink wayland;

  // Stopping from the terminal (sdl_posix.cpp); the signal handler's own
  // flag stands apart, being all a handler may touch.
#ifndef _WIN32
  bool catching_stops = false;
  struct sigaction stop_action_before {};
#endif

  // The Windows keys (sdl_win32.cpp): the keyboard hook, there only while
  // the display is active, and where each press went.
  void* keyboard_hook = nullptr;
  WindowsKeys windows_keys;
  bool keys_active = false;
};

extern State g_state;

// sdl_present.cpp
// Chooses how frames reach the screen (once per window) and takes that
// path's pixels, black: tries a renderer with vsync unless the surface is
// forced, keeps it where its presents really wait, else takes the window's
// own pixels; whichever cannot be had, the other. False with SDL's error.
bool take_present_path(PresentOverride forced);
// Readies the path for the first picture, sending nothing: through a
// renderer, the black texture is drawn once as every frame will be (the
// window's own pixels need nothing). False when SDL cannot.
bool ready_first_show();
// Window pixels per unit of the window's size, for pixels `pixel_width`
// wide: at least 1.
int window_density(int pixel_width);

// sdl_surface_present.cpp
// Takes the window's current pixels (or the renderer's, where SDL has none
// to give); the bands and the picture go on them at the next show, and
// nothing before. False when neither can be had.
bool take_surface();
// Whether the window's pixels are no longer the ones taken.
bool surface_lost();
// Draws the changed rows (the bands too, the first time on these pixels) and
// sends them to the display; false when SDL failed, the pixels then counting
// as lost.
bool show_on_surface(const Surface& picture, std::span<const RowRun> changed);

// sdl_renderer_present.cpp
// start_renderer() creates it with vsync asked for and finds out whether
// its presents wait; take_renderer() starts it if needed and takes its
// output again after a change of size, black; false with SDL's error.
bool start_renderer();
bool take_renderer();
void show_with_renderer(const Surface& picture, std::span<const RowRun> changed);
// open()'s black texture, drawn like a frame but not presented.
void draw_black_with_renderer();
// Whether the renderer's output is no longer the size it was taken at.
bool renderer_lost();
void release_renderer();

// sdl_icon_pixels.cpp, made by tools/make_art from the same drawing as
// assets/plimko.ico: the window's icon, kIconSize square, 0xAARRGGBB, rows
// top down. Built in, so that no file is read for it at run time.
inline constexpr int kIconSize = 32;
extern const uint32_t kIconPixels[kIconSize * kIconSize];

// sdl_window.cpp
// Fits a full-screen window to the desktop again after the desktop changed
// size and nobody else did; called every frame, asks the server about once
// a second.
void fit_to_desktop();

// sdl_input.cpp
// Adds a mouse event to the input waiting for the core.
void add_mouse_event(const SDL_Event& event);

// sdl_x11.cpp: what SDL does not do for us on X: two questions about the
// server, and asking for full screen without waiting. At open: finds
// libX11's calls and the window's X connection, if the window is on X;
// otherwise the questions below answer "cannot tell".
void link_x11();
void release_x11();  // at close, before SDL's video goes
// 1 if the X server offers the extension, 0 if not, -1 if it cannot tell.
int x11_has_extension(const char* name);
// The X screen's size now; false if it cannot tell.
bool x11_screen_size(int* width, int* height);
// False where no renderer's presents can wait for the retrace (an X server
// without direct rendering), so none need be started to ask.
bool may_have_swap_control();
// Marks the window, before it maps, as wanting the whole screen, which a
// window manager honours as it maps it; without one, the window already
// covers the screen. False where the window is not on X, or is mapped.
bool x11_ask_full_screen();
// From start, once the video system is up on X, to close, after it has
// gone: a broken X connection ends the program through the core's way out
// (State::end_for_lost_display) with one line, not Xlib's own message.
void watch_x11();
void release_x11_watch();

// sdl_wayland.cpp: SDL goes on over a broken connection to the compositor
// as if nothing happened; it is checked here at each event handling.
bool on_wayland();
void watch_wayland();  // once the window is up
// Empty while the connection holds; else one line saying it broke.
std::string wayland_lost();
void release_wayland();
// Presents through `renderer` on Wayland wait for the frame callback of
// their own commit, after it, rather than SDL's vsync waiting for the last
// one's before it: the picture goes to the compositor as soon as it is
// composed, and the program's next input is read when the compositor wants
// the next frame. True when that is how they are paced (SDL's vsync then
// off); false elsewhere, and SDL's vsync stays as it was.
bool wayland_paces(SDL_Renderer* renderer);
void ask_frame_callback();   // before the present
void wait_frame_callback();  // after it: at most ten frame periods

// sdl_posix.cpp, sdl_win32.cpp
// SIGPIPE ignored at start, unless it has a handler: a display server that
// went away must not kill the process silently (nothing to do on Windows).
void ignore_broken_pipes();
// A stop asked for with SIGTSTP (Ctrl+Z in the terminal) is only noted by
// the signal handler; the window gives the pointer back and hides before the
// process stops, and shows again once it continues. On Windows, Ctrl+C and
// Ctrl+Break in the starting console end the program instead.
void catch_stop_requests();    // installs the handler, unless SIGTSTP is taken
void release_stop_requests();  // puts back what was there before
// Stops the process when a stop was asked for since the last call; true
// when it did (and has been continued since).
bool stop_if_asked();

// sdl_win32.cpp; elsewhere these do nothing.
#ifdef _WIN32
// Before SDL's video starts: per-monitor DPI awareness, so that Windows does
// not stretch the window's pixels and the whole-number scaling stays exact.
void prepare_windows();
// After each event handling: the system's Windows keys are kept from it
// while the display is active (a low-level keyboard hook, there only then).
void hold_windows_keys(bool display_active);
void release_windows_keys();
// In open, before the window first shows: full screen at once (on X through
// x11_ask_full_screen; elsewhere it is asked for after the first picture).
void full_screen_before_showing();
#else
inline void prepare_windows() {}
inline void hold_windows_keys(bool) {}
inline void release_windows_keys() {}
inline void full_screen_before_showing() {}
#endif

}  // namespace plimko::window::sdl
