// The window over SDL2: starting the video system, showing the window over
// the whole screen or as an ordinary one, its events, the desktop changing
// size under it, and closing it.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "window/sdl/sdl_present_path.h"
#include "window/sdl/sdl_state.h"
#include "window/sdl/sdl_video_driver.h"
#include "window/window.h"

namespace plimko::window {

namespace sdl {

State g_state;

namespace {

// SDL quietly falls back to drivers whose window nobody can see or click;
// for this library that is no display, unless someone asked for it.
bool invisible_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return !(asked && std::strstr(asked, driver));
}

// About once a second at 60 frames a second: a round trip to the X server
// is too dear for every frame, and a second late is soon enough for this.
constexpr int kFramesBetweenDesktopChecks = 60;

// A compositor says which output a surface is on as it first shows it,
// before it asks for the next picture: by the third picture SDL knows, and a
// window not seen elsewhere is on the first output.
constexpr int kPicturesToBePlaced = 2;

// An ordinary window's size: the picture scaled by the largest whole number
// that leaves a margin of the desktop free, never bigger than the desktop.
void size_ordinary_window(int width, int height, const SDL_DisplayMode& desktop, int display) {
  const int room_w = desktop.w * 9 / 10, room_h = desktop.h * 9 / 10;
  const int scale = std::max(1, std::min(room_w / width, room_h / height));
  SDL_SetWindowSize(g_state.window, std::min(width * scale, desktop.w),
                    std::min(height * scale, desktop.h));
  SDL_SetWindowPosition(g_state.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

// The icon of title bars and task switchers: X11 and Wayland take it from
// the window alone; on Windows it stands in for the program file's own.
// Without it the window still works, so a failure is no error.
void set_icon() {
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(kIconPixels), kIconSize, kIconSize,
                                         32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(g_state.window, icon);  // copies the pixels
  SDL_FreeSurface(icon);
}

// The display the pointer is on, where the system says (X, Windows);
// elsewhere the first. On Wayland the compositor places the window.
int pointer_display() {
  std::vector<Rect> bounds;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect b{};
    SDL_GetDisplayBounds(i, &b);
    bounds.push_back({b.x, b.y, b.w, b.h});
  }
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return display_holding(x, y, bounds);
}

// The window, hidden, over the whole of the display the user is on: with
// no window manager, a later move might never take effect. At the output's
// own pixels where it is scaled (Wayland at 200 %): otherwise the compositor
// stretches the picture, blurred.
bool create_window(std::string* error) {
  const int display = pointer_display();
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) mode.w = 320, mode.h = 240;
  SDL_Rect at{};
  SDL_GetDisplayBounds(display, &at);
  g_state.window =
      SDL_CreateWindow("", at.x, at.y, mode.w, mode.h,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!g_state.window) {
    *error = std::string("cannot create a window (") + SDL_GetError() + ")";
    return false;
  }
  set_icon();
  return true;
}

// The window and what was made for it, its renderer before it; what is
// taken from it is taken again at the next open.
void destroy_window() {
  release_wayland();
  release_renderer();
  if (g_state.window) SDL_DestroyWindow(g_state.window);
  g_state.window = nullptr;
  g_state.surface = nullptr;
  g_state.path_chosen = false;
  g_state.pixels_lost = g_state.picture_lost = g_state.whole_window_unsent = true;
  g_state.bands_unpainted = true;
}

// The window and what was made for it, made again; the way to the screen is
// chosen again as it opens. With `decorated`, on Wayland, SDL's video system
// is started again first, with libdecor allowed.
bool remake_window(bool decorated, std::string* error) {
  destroy_window();
  if (decorated) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "1");
    g_state.video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!g_state.video) {
      *error = std::string("no display (") + SDL_GetError() + ")";
      return false;
    }
    g_state.decorations = true;
  }
  return create_window(error);
}

}  // namespace

// The desktop changing size under a full-screen window (xrandr, a monitor
// plugged in). A window manager resizes a full-screen window itself; without
// one nobody does, and SDL 2.26 reads the X screen's size only at start, so
// the screen's size is asked from the X server now and then.
void fit_to_desktop() {
  if (!g_state.window || !g_state.full_screen) return;
  if (++g_state.frames_since_desktop_check < kFramesBetweenDesktopChecks) return;
  g_state.frames_since_desktop_check = 0;
  int w = 0, h = 0;
  if (!x11_screen_size(&w, &h) || w <= 0 || h <= 0) return;
  int now_w = 0, now_h = 0;
  SDL_GetWindowSize(g_state.window, &now_w, &now_h);
  if (now_w == w && now_h == h) return;  // a window manager saw to it
  // SDL keeps the size of a full-screen window to itself, and would make it
  // the screen's old size again: the window becomes an ordinary borderless
  // one of exactly the screen's size instead.
  SDL_SetWindowFullscreen(g_state.window, 0);
  SDL_SetWindowPosition(g_state.window, 0, 0);
  SDL_SetWindowSize(g_state.window, w, h);
  g_state.desktop_width = w;
  g_state.desktop_height = h;
  g_state.pixels_lost = true;  // taken again at the new size
}

}  // namespace sdl

using sdl::g_state;

bool start(std::string* error, EndForLostDisplay lost) {
  if (g_state.window) return true;
  g_state.end_for_lost_display = lost;
  // Ctrl+C and SIGTERM must end the process at once, not become a close
  // request that a program may ignore.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl::ignore_broken_pipes();
  sdl::catch_stop_requests();
  sdl::prepare_windows();
  // The picture is scaled here, into the window's own pixels, so SDL need
  // not load OpenGL to find out whether it could do that faster (users may
  // still set SDL_FRAMEBUFFER_ACCELERATION=1).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#ifndef _WIN32  // only the one driver there
  if (const char* drivers = sdl::preferred_video_drivers(std::getenv("SDL_VIDEODRIVER"),
                                                         std::getenv("XDG_RUNTIME_DIR"),
                                                         std::getenv("WAYLAND_DISPLAY")))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
#endif
  // libdecor draws title bars where a Wayland compositor draws none; a
  // full-screen picture has none, and loading it delays the first picture.
  // An ordinary window starts the video system again with it (open).
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no display (") + SDL_GetError() + ")";
    return false;
  }
  g_state.video = true;
  sdl::watch_x11();
  if (sdl::invisible_driver()) {
    *error = std::string("no display (only SDL's \"") + SDL_GetCurrentVideoDriver() +
             "\" video driver, which nobody can see)";
    close();
    return false;
  }
  if (!sdl::create_window(error)) {
    close();
    return false;
  }
  return true;
}

std::optional<Opened> open(const OpenRequest& request, std::string* error) {
  if (!g_state.window) {
    *error = "the window system has not been started";
    return std::nullopt;
  }
  const sdl::PresentOverride forced = sdl::parse_present_override(std::getenv("PLIMKO_PRESENT"));
  if (forced == sdl::PresentOverride::kInvalid) {
    *error = "PLIMKO_PRESENT must be \"surface\" or \"renderer\"";
    return std::nullopt;
  }
  g_state.width = request.width;
  g_state.height = request.height;
  g_state.full_screen = request.full_screen;
  // A window shown on Wayland before any picture went up keeps the size it
  // was shown at: the compositor's answer to its first picture says so, and
  // SDL takes it. Opened again, it is made anew, a new surface.
  // An ordinary window's title bar needs libdecor there.
  if (sdl::on_wayland()) {
    const bool shown = (SDL_GetWindowFlags(g_state.window) & SDL_WINDOW_SHOWN) != 0;
    const bool decorate = !request.full_screen && !g_state.decorations;
    if ((shown || decorate) && !sdl::remake_window(decorate, error)) return std::nullopt;
  }
  sdl::link_x11();
  SDL_SetWindowTitle(g_state.window, request.title);
  SDL_DisplayMode mode{};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(g_state.window));
  const bool have_mode = SDL_GetDesktopDisplayMode(display, &mode) == 0;
  if (have_mode && mode.refresh_rate > 0) {
    const sdl::FrameTiming timing = sdl::frame_timing(mode.refresh_rate);
    g_state.retraces = timing.retraces;
    g_state.period = timing.period;
  }
  if (request.full_screen) {
    // Today's screens offer no mode of the picture's size: take the whole
    // screen at the desktop's own mode and scale the picture up instead.
    SDL_SetWindowResizable(g_state.window, SDL_FALSE);
    SDL_SetWindowBordered(g_state.window, SDL_FALSE);
    if (have_mode) {
      SDL_Rect at{};
      SDL_GetDisplayBounds(display, &at);
      SDL_SetWindowPosition(g_state.window, at.x, at.y);
      SDL_SetWindowSize(g_state.window, mode.w, mode.h);
      g_state.desktop_width = mode.w;
      g_state.desktop_height = mode.h;
    }
    // Asked for now where nothing waits for the answer (X, Windows);
    // elsewhere once the first picture is up, on Wayland once the
    // compositor has put the window on an output.
    g_state.full_screen_pending = !sdl::x11_ask_full_screen();
    g_state.pictures_before_full_screen = sdl::on_wayland() ? sdl::kPicturesToBePlaced : 0;
    sdl::full_screen_before_showing();
  } else {
    SDL_SetWindowBordered(g_state.window, SDL_TRUE);
    SDL_SetWindowResizable(g_state.window, SDL_TRUE);
    if (have_mode) sdl::size_ordinary_window(request.width, request.height, mode, display);
  }
  // Chosen while the window is still hidden: an OpenGL renderer may have to
  // make the window again.
  if (!sdl::take_present_path(forced)) {
    *error = std::string("cannot draw to the window (") + SDL_GetError() + ")";
    return std::nullopt;
  }
  SDL_ShowWindow(g_state.window);
  SDL_RaiseWindow(g_state.window);
  if (request.full_screen) SDL_ShowCursor(SDL_DISABLE);
  // Nothing is sent before the first picture: it comes with the bands, the
  // whole window in one go.
  if (!restore_if_lost() || !sdl::ready_first_show()) {
    *error = std::string("cannot draw to the window (") + SDL_GetError() + ")";
    return std::nullopt;
  }
  sdl::watch_wayland();
  // SDL_UpdateWindowSurface(Rects) never waits; a renderer does where its
  // vsync is the display's (sdl_renderer_present.cpp).
  return Opened{g_state.period, g_state.renderer && g_state.renderer_vsync};
}

void close() {
  sdl::release_x11();
  sdl::destroy_window();
  if (g_state.video) {
    SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // A host program may use SDL itself (timers, events, audio): SDL goes
  // away whole only when nothing else of it is left running.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  sdl::release_x11_watch();
  sdl::release_stop_requests();
  sdl::release_windows_keys();
  g_state = sdl::State{};
}

Events handle_events() {
  Events found;
  g_state.just_continued = false;
  // A stop asked for from the terminal: everything given back first; what
  // happened meanwhile is handled at the next call.
  if (sdl::stop_if_asked()) return found;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            g_state.focused = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            g_state.focused = false;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            g_state.minimised = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            g_state.minimised = false;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            // The server lost what it showed.
            g_state.whole_window_unsent = g_state.picture_lost = true;
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            g_state.pictures_before_full_screen = 0;  // placed: full screen there
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            g_state.pixels_lost = true;  // SDL makes a new surface for the new size
            break;
          case SDL_WINDOWEVENT_CLOSE:
            found.close_requested = true;
            break;
          default:
            break;
        }
        break;
      case SDL_QUIT:
        found.close_requested = true;
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        sdl::add_mouse_event(e);
        break;
      default:
        break;  // keys are read as a snapshot
    }
  }
  sdl::hold_windows_keys(active());
  found.display_gone = sdl::wayland_lost();
  return found;
}

bool active() {
  return g_state.window && g_state.focused && !g_state.minimised && !g_state.just_continued;
}

bool showing() {
  return g_state.window && !g_state.minimised && !g_state.just_continued &&
         (g_state.focused || !g_state.full_screen);
}

void wait_for_events(std::chrono::microseconds at_most) {
  if (!g_state.window) return;
  // Whole milliseconds, rounded down so a frame is never overrun; SDL sleeps
  // on the display connection and leaves the event queued.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at_most).count();
  if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<long long>(ms, 1000)));
}

}  // namespace plimko::window
