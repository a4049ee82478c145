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

#include "backend.h"
#include "core.h"
#include "platform.h"
#include "scancodes.h"

namespace plimko {
namespace {

using Clock = std::chrono::steady_clock;

struct Window {
  bool video = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  bool focused = true;  // the window has just taken the screen
  bool minimised = false;
  bool device_lost = false;
  // Pacing: when presenting does not wait for the retrace (no vsync, as on a
  // virtual X server), a clock waits for the refresh period instead.
  Clock::duration period = std::chrono::microseconds(16667);
  int quick_presents = 0;
  bool clock_paced = false;
  Clock::time_point deadline{};
  // For tests only (PLIMKO_TEST_RESET_EVERY=N): every N-th frame sees a render
  // device reset, which a virtual X server never produces by itself.
  int reset_every = 0;
  int frames_to_reset = 0;
};

Window g;
std::string g_error = "the display has not been opened";

bool make_renderer() {
  g.renderer =
      SDL_CreateRenderer(g.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!g.renderer) g.renderer = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_SOFTWARE);
  if (!g.renderer) return false;
  // Letterboxed whole-number scaling, centred on black, nearest-neighbour.
  SDL_RenderSetLogicalSize(g.renderer, g.width, g.height);
  SDL_RenderSetIntegerScale(g.renderer, SDL_TRUE);
  g.texture = SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                g.width, g.height);
  if (!g.texture) return false;
  SDL_SetTextureScaleMode(g.texture, SDL_ScaleModeNearest);
  SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
  return true;
}

void drop_renderer() {
  if (g.texture) SDL_DestroyTexture(g.texture);
  if (g.renderer) SDL_DestroyRenderer(g.renderer);
  g.texture = nullptr;
  g.renderer = nullptr;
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
    core::queue_mouse_motion(e.motion.xrel, e.motion.yrel);
  } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    core::queue_mouse_button(button_number(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
  }
}

void handle_window_events() {
  if (g.reset_every > 0 && --g.frames_to_reset <= 0) {
    g.frames_to_reset = g.reset_every;
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&reset);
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
          default:
            break;  // close requests included: only a click ends the demo
        }
        break;
      case SDL_RENDER_DEVICE_RESET:
        g.device_lost = true;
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
  if (!g.device_lost && g.renderer) return true;
  // Our pixels live in our own memory, so a new renderer and texture are all
  // that has to be rebuilt.
  drop_renderer();
  if (!make_renderer()) {
    drop_renderer();
    return false;
  }
  g.device_lost = false;
  return true;
}

void show(const Surface& back_buffer) {
  SDL_UpdateTexture(g.texture, nullptr, back_buffer.pixels.data(),
                    back_buffer.width * static_cast<int>(sizeof(uint32_t)));
  SDL_RenderClear(g.renderer);
  SDL_RenderCopy(g.renderer, g.texture, nullptr, nullptr);
  const Clock::time_point before = Clock::now();
  SDL_RenderPresent(g.renderer);
  const Clock::time_point after = Clock::now();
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
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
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
  SDL_SetWindowFullscreen(g.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowWindow(g.window);
  SDL_RaiseWindow(g.window);
  SDL_ShowCursor(SDL_DISABLE);
  if (!make_renderer()) {
    g_error = std::string("cannot draw to the window (") + SDL_GetError() + ")";
    drop_renderer();
    return 0;
  }
  if (!core::open_back_buffer(width, height)) {
    g_error = "out of memory for the back buffer";
    return 0;
  }
  SDL_RenderClear(g.renderer);
  SDL_RenderPresent(g.renderer);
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
  drop_renderer();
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
