// The window layer over SDL2: a borderless window over the whole screen that
// shows the back buffer scaled by a whole number, and the input it receives.
// The only code that includes SDL.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "core.h"
#include "letterbox.h"
#include "platform.h"
#include "scancodes.h"

namespace plimko {
namespace {

using Clock = std::chrono::steady_clock;

struct Window {
  bool video = false;
  SDL_Window* window = nullptr;
  int width = 0, height = 0;  // the picture's
  bool focused = true;        // the window has just taken the screen
  bool minimised = false;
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
  int motion_left_x = 0, motion_left_y = 0;  // window pixels of mouse motion
  // Pacing: presenting does not wait for the retrace here, so a clock waits
  // for the refresh period, unless presents turn out to wait after all.
  Clock::duration period = std::chrono::microseconds(16667);
  int quick_presents = 0;
  bool clock_paced = false;
  Clock::time_point deadline{};
  // For tests only (PLIMKO_TEST_RESET_EVERY=N): every N-th frame the window's
  // pixels count as lost (scribbled over), as after a device reset, which a
  // virtual X server never produces by itself.
  int reset_every = 0;
  int frames_to_reset = 0;
};

Window g;
std::string g_error = "the display has not been opened";

core::WindowPixels window_pixels() {
  return {static_cast<uint32_t*>(g.surface->pixels), g.surface->w, g.surface->h, g.surface->pitch};
}

// Takes the window's current surface and paints it black; the picture goes
// on it at the next show.
bool take_surface() {
  SDL_Surface* s = SDL_GetWindowSurface(g.window);
  if (!s) return false;
  g.surface = s;
  g.surface_width = s->w;
  g.surface_height = s->h;
  g.surface_pitch = s->pitch;
  g.same_format = s->format->format == SDL_PIXELFORMAT_RGB888 && s->pitch % 4 == 0;
  g.at = core::place_picture(g.width, g.height, s->w, s->h);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  g.surface_lost = false;
  g.send_whole = true;
  return true;
}

void lose_surface_for_test() {
  if (!g.surface) return;
  if (SDL_MUSTLOCK(g.surface) && SDL_LockSurface(g.surface) != 0) return;
  SDL_FillRect(g.surface, nullptr, SDL_MapRGB(g.surface->format, 255, 0, 255));
  if (SDL_MUSTLOCK(g.surface)) SDL_UnlockSurface(g.surface);
  g.surface_lost = true;
}

int button_number(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

void feed_mouse(const SDL_Event& e) {
  if (e.type == SDL_MOUSEMOTION) {
    core::queue_mouse_motion(core::picture_motion(e.motion.xrel, g.at.scale, &g.motion_left_x),
                             core::picture_motion(e.motion.yrel, g.at.scale, &g.motion_left_y));
  } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    core::queue_mouse_button(button_number(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
  }
}

void handle_window_events() {
  if (g.reset_every > 0 && --g.frames_to_reset <= 0) {
    g.frames_to_reset = g.reset_every;
    lose_surface_for_test();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            g.focused = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            g.focused = false;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            g.minimised = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            g.minimised = false;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            g.send_whole = true;  // the server lost what it showed
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            g.surface_lost = true;  // SDL makes a new surface for the new size
            break;
          default:
            break;  // close requests included: only a click ends the demo
        }
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        feed_mouse(e);
        break;
      default:
        break;  // SDL_QUIT is ignored; keys are read as a snapshot
    }
  }
}

bool active() {
  return g.window && g.focused && !g.minimised;
}

bool restore_if_lost() {
  // SDL hands out a new surface after the window changes size; asking is
  // cheap when nothing changed.
  SDL_Surface* now = SDL_GetWindowSurface(g.window);
  if (!g.surface_lost && now && now == g.surface && now->w == g.surface_width &&
      now->h == g.surface_height && now->pitch == g.surface_pitch)
    return true;
  g.surface = nullptr;
  g.surface_lost = true;
  return take_surface();
}

// Draws the rows of the picture that changed since the last frame (all of
// them after a loss) and sends their rectangles to the display.
bool draw_and_send(const Surface& back_buffer) {
  SDL_Surface* s = g.surface;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  if (g.same_format) {
    if (g.send_whole) g.shown = Surface{};
    // Rows a few apart go as one rectangle rather than many small ones.
    constexpr int kMergeGap = 8;
    core::changed_rows(back_buffer, &g.shown, kMergeGap, &g.runs);
    for (const core::RowRun& run : g.runs)
      core::scale_rows(back_buffer, run.first, run.end, window_pixels(), g.at);
  } else {
    // Another pixel layout (a 16-bit display, say): SDL converts while it
    // scales, the whole picture each frame.
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(back_buffer.pixels.data()), back_buffer.width, back_buffer.height, 32,
        back_buffer.width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
    if (view) {
      SDL_Rect to{g.at.x, g.at.y, back_buffer.width * g.at.scale, back_buffer.height * g.at.scale};
      SDL_BlitScaled(view, nullptr, s, &to);
      SDL_FreeSurface(view);
    }
    g.runs.assign(1, core::RowRun{0, back_buffer.height});
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (g.send_whole) {
    g.send_whole = false;
    return SDL_UpdateWindowSurface(g.window) == 0;
  }
  g.rects.clear();
  for (const core::RowRun& run : g.runs) {
    const core::Rect r = core::window_rect(back_buffer, run.first, run.end, window_pixels(), g.at);
    if (r.w > 0 && r.h > 0) g.rects.push_back({r.x, r.y, r.w, r.h});
  }
  // Sent even when empty: the display still takes its frame.
  return SDL_UpdateWindowSurfaceRects(g.window, g.rects.data(), static_cast<int>(g.rects.size())) ==
         0;
}

void wait_for_next_frame(Clock::time_point before, Clock::time_point after) {
  if (!g.clock_paced) {
    // A present that returns at once, several times in a row, means nothing
    // waits for the retrace.
    g.quick_presents = (after - before < g.period / 4) ? g.quick_presents + 1 : 0;
    if (g.quick_presents >= 8) {
      g.clock_paced = true;
      g.deadline = after;
    }
    return;
  }
  g.deadline += g.period;
  const Clock::time_point now = Clock::now();
  if (now < g.deadline) {
    std::this_thread::sleep_until(g.deadline);
  } else if (now - g.deadline > g.period) {
    g.deadline = now;  // fell behind (the display was away): start afresh
  }
}

void show(const Surface& back_buffer) {
  if (!g.surface) return;
  const Clock::time_point before = Clock::now();
  if (!draw_and_send(back_buffer)) g.surface_lost = true;  // taken again next frame
  const Clock::time_point after = Clock::now();
  if (!g.fullscreen_asked) {
    // Asked only once the first picture is up: without a window manager to
    // answer, SDL waits a tenth of a second for one.
    g.fullscreen_asked = true;
    SDL_SetWindowFullscreen(g.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  wait_for_next_frame(before, after);
}

void collect_mouse_events() {
  SDL_PumpEvents();
  SDL_Event events[64];
  int n;
  while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP)) > 0)
    for (int i = 0; i < n; ++i) feed_mouse(events[i]);
}

void grab_mouse(bool take) {
  SDL_SetRelativeMouseMode(take ? SDL_TRUE : SDL_FALSE);
}

bool read_keys(bool down[256]) {
  SDL_PumpEvents();
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return false;
  for (int usage = 0; usage < count && usage < 256; ++usage) {
    if (!state[usage]) continue;
    const int code = core::scan_code_from_usb_usage(usage);
    if (code) down[code] = true;
  }
  return true;
}

const core::Backend kBackend = {handle_window_events, active,     restore_if_lost, show,
                                collect_mouse_events, grab_mouse, read_keys};

// SDL quietly falls back to drivers whose window nobody can see or click;
// for this program that is no display, unless someone asked for it.
bool invisible_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return !(asked && std::strstr(asked, driver));
}

}  // namespace

int start_sprites() {
  // Ctrl+C and SIGTERM must end the process at once, not become a close
  // request that the window then ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The picture is scaled here, into the window's own pixels, so SDL need
  // not load OpenGL to find out whether it could do that faster (users may
  // still set SDL_FRAMEBUFFER_ACCELERATION=1).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a runtime directory no Wayland compositor can be reached, and
  // probing for one prints a line of its own; try X only.
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (!std::getenv("SDL_VIDEODRIVER") && (!runtime_dir || !*runtime_dir))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    g_error = std::string("no display (") + SDL_GetError() + ")";
    return 0;
  }
  g.video = true;
  if (invisible_driver()) {
    g_error = std::string("no display (only SDL's \"") + SDL_GetCurrentVideoDriver() +
              "\" video driver, which nobody can see)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g.video = false;
    return 0;
  }
  // Created over the whole screen: with no window manager, a later move
  // might never take effect.
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) mode.w = 320, mode.h = 240;
  g.window = SDL_CreateWindow("", 0, 0, mode.w, mode.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (!g.window) {
    g_error = std::string("cannot create a window (") + SDL_GetError() + ")";
    return 0;
  }
  return 1;
}

int open_display(int width, int height, int depth, const char* title) {
  if (!g.window) return 0;  // start_sprites said why
  if (depth != 32 || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
    g_error = "unsupported display size or depth";
    return 0;
  }
  g.width = width;
  g.height = height;
  // Today's screens offer no 320x240 mode: take the whole screen at the
  // desktop's own mode and scale the picture up instead.
  SDL_SetWindowTitle(g.window, title ? title : "");
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(g.window);
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
    SDL_SetWindowPosition(g.window, 0, 0);
    SDL_SetWindowSize(g.window, mode.w, mode.h);
    if (mode.refresh_rate > 0) g.period = std::chrono::microseconds(1000000 / mode.refresh_rate);
  }
  SDL_ShowWindow(g.window);
  SDL_RaiseWindow(g.window);
  SDL_ShowCursor(SDL_DISABLE);
  if (!core::open_back_buffer(width, height)) {
    g_error = "out of memory for the back buffer";
    return 0;
  }
  if (!take_surface() || SDL_UpdateWindowSurface(g.window) != 0) {
    g_error = std::string("cannot draw to the window (") + SDL_GetError() + ")";
    return 0;
  }
  g.send_whole = false;  // the black window is up
  if (const char* every = std::getenv("PLIMKO_TEST_RESET_EVERY"))
    g.reset_every = g.frames_to_reset = std::max(0, std::atoi(every));
  core::install_backend(&kBackend);
  return 1;
}

const char* display_error() {
  return g_error.c_str();
}

void close_display() {
  core::install_backend(nullptr);
  core::close_back_buffer();
  g.surface = nullptr;  // the window's own, freed with it
  if (g.window) SDL_DestroyWindow(g.window);
  g.window = nullptr;
  if (g.video) {
    SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Quit();
  g = Window{};
}

void release_images() {
  core::reset();
}

}  // namespace plimko
