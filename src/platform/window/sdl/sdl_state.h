// The SDL window layer's own state, shared by its files: the window, how the
// picture sits on it, and the mouse input waiting for the core to ask.
#pragma once

#include <SDL.h>

#include <chrono>
#include <vector>

#include "core/display/letterbox.h"
#include "core/display/present_choice.h"
#include "core/images/surface.h"
#include "window/window.h"

namespace plimko::window::sdl {

struct State {
  bool video = false;  // SDL's video subsystem is up
  SDL_Window* window = nullptr;
  bool full_screen = true;
  int width = 0, height = 0;  // the picture's
  bool focused = true;        // the window has just taken the screen
  bool minimised = false;
  bool just_continued = false;  // stopped and continued since the last event handling
  // How long a frame stays up: `retraces` of the display's refresh period
  // (more than one on fast displays, core/display/present_choice.h).
  std::chrono::microseconds period{16667};
  int retraces = 1;
  int desktop_width = 0, desktop_height = 0;  // what a full-screen window was fitted to
  int frames_since_desktop_check = 0;

  // The window's own pixels, which SDL replaces when the window changes size,
  // and how the picture sits on them. The bands around the picture are
  // painted once per surface, so a frame only sends the picture rows that
  // changed.
  SDL_Surface* surface = nullptr;
  int surface_width = 0, surface_height = 0, surface_pitch = 0;
  bool surface_lost = true;
  bool same_format = false;  // 32-bit 0x00RRGGBB like ours: scaled directly
  core::Placement at;
  bool send_whole = true;  // after a new surface or an expose
  // What the window shows now, to find the rows a frame changes.
  Surface shown;
  std::vector<core::RowRun> runs;
  std::vector<SDL_Rect> rects;
  bool fullscreen_asked = false;

  // Or the picture goes through a renderer: a streaming texture of the
  // picture, scaled by the same whole number onto black (sdl_renderer.cpp).
  bool path_chosen = false;
  bool ask_vsync = true;  // false where no swap control can be had
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool renderer_vsync = false;  // its presents wait for the retrace
  int presents_per_frame = 1;   // where the swap interval cannot say `retraces`
  int output_width = 0, output_height = 0;

  // Mouse input not yet asked for, and what is left of a picture pixel of
  // motion in window pixels.
  MouseReport mouse;
  int motion_left_x = 0, motion_left_y = 0;

  // The test hook's countdown (sdl_fault_injection.cpp); 0 when off.
  int reset_every = 0, frames_to_reset = 0;
};

extern State g_state;

// Changed rows a few apart are sent as one rectangle rather than many small
// ones.
inline constexpr int kMergeGap = 8;

// Takes the window's current pixels and paints them black; the picture goes
// on them at the next show. False when SDL cannot give them.
bool take_surface();

// Puts the window, black after take_surface, on the screen; false when SDL
// cannot.
bool show_black();

// Chooses how frames reach the screen (once per window) and takes that
// path's pixels, black: tries a renderer with vsync unless the surface is
// forced, keeps it where its presents really wait, else takes the window's
// own pixels; whichever cannot be had, the other. False with SDL's error.
bool take_present_path(core::PresentOverride forced);

// False where no renderer's presents can wait for the retrace, so none need
// be started to ask (sdl_direct_rendering.cpp).
bool may_have_swap_control();

// The renderer path (sdl_renderer.cpp). start_renderer() creates it with
// vsync asked for and finds out whether its presents wait; take_renderer()
// starts it if needed and takes its output again after a change of size,
// black; false with SDL's error when it cannot.
bool start_renderer();
bool take_renderer();
void show_with_renderer(const Surface& picture);
// The black window of open(), drawn through the texture like a frame.
void show_black_with_renderer();
// Whether the renderer's output is no longer the size it was taken at.
bool renderer_lost();
// The texture after the device lost it; made again on the next take.
void forget_texture();
void drop_renderer();

// Fits a full-screen window to the desktop again after the desktop changed
// size and nobody else did (sdl_desktop_size.cpp); called every frame, asks
// the server about once a second.
void fit_to_desktop();

// A broken connection to the display ends the program with one line on
// stderr and status 1, as Xlib does for X (sdl_connection.cpp).
void ignore_broken_pipes();  // at start, unless SIGPIPE has a handler
void watch_connection();     // once the window is up
void end_if_connection_broken();
void forget_connection();

// Adds a mouse event to the input waiting for the core.
void add_mouse_event(const SDL_Event& event);

// A stop asked for with SIGTSTP (Ctrl+Z in the terminal) is only noted by
// the signal handler; the window gives the pointer back and hides before the
// process stops, and shows again once it continues.
void catch_stop_requests();    // installs the handler, unless SIGTSTP is taken
void release_stop_requests();  // puts back what was there before
// Stops the process when a stop was asked for since the last call; true
// when it did (and has been continued since).
bool stop_if_asked();

// Test hook: makes the window's pixels count as lost every so many frames.
void start_fault_injection();
void inject_faults();

}  // namespace plimko::window::sdl
