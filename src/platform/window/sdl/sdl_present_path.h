// How frames reach the screen over SDL: the choice between presenting
// through a renderer that waits for the display's retrace and the window's
// own pixels paced by a clock. Decisions only, from what the layer found
// out (sdl_present.cpp, sdl_renderer_present.cpp); they do the trying.
#pragma once

#include <chrono>
#include <string_view>

namespace plimko::window::sdl {

enum class PresentPath {
  kSurface,   // the window's own pixels, changed rows only, paced by a clock
  kRenderer,  // a streaming texture scaled by a renderer
};

// What the user asked for with PLIMKO_PRESENT.
enum class PresentOverride { kNone, kSurface, kRenderer, kInvalid };

// Unset or empty: kNone; "surface" or "renderer": that path; anything else
// kInvalid, which the window layer refuses with a clear line rather than
// guess.
PresentOverride parse_present_override(const char* value);

// What starting a renderer with vsync asked for showed.
struct RendererFacts {
  bool started = false;
  std::string_view name;    // SDL's name for it: "opengl", "direct3d11", ...
  bool vsync_flag = false;  // the renderer reports vsync on
  // SDL_GL_GetSwapInterval() with the renderer's context current; 0 where
  // the driver has no swap control and the renderer's "vsync" is only a
  // sleep of its own.
  int gl_swap_interval = 0;
};

// Whether the renderer's presents really wait for the retrace: for OpenGL
// ones only a non-zero swap interval says so; others (Direct3D, Metal) wait
// whenever they report vsync on.
bool renderer_waits_for_retrace(const RendererFacts& facts);

// The path to take first. A forced path is taken; otherwise the renderer
// where it waits for the retrace, the window's pixels where it does not.
// Whichever cannot be had, the window layer falls back on the other.
PresentPath choose_present_path(PresentOverride forced, bool renderer_waits);

// How long each frame stays up on a display of the given refresh rate (SDL's
// whole hertz; 0 when unknown): that many retraces, and the frame period the
// core's clock paces by, those retraces' time together. Unknown: nothing.
struct FrameTiming {
  int retraces = 1;
  std::chrono::microseconds period{};
};
FrameTiming frame_timing(int refresh_hz);

// How many times the renderer path presents each picture: once where its
// presents do not wait (the clock paces) or the swap interval itself holds
// each frame for all its retraces, else once per retrace.
int presents_per_frame(bool presents_wait, int retraces, bool swap_interval_holds);

}  // namespace plimko::window::sdl
