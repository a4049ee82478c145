// A display connection that breaks ends the program. Xlib does that itself
// (one line, status 1); SDL's Wayland driver instead goes on as if nothing
// happened, presenting to nobody, so its connection is checked here and
// ends the same way.
#include <SDL.h>
#include <SDL_syswm.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "window/sdl/sdl_state.h"

struct wl_display;

namespace plimko::window::sdl {
namespace {

using GetError = int (*)(wl_display*);

struct WaylandConnection {
  void* library = nullptr;
  wl_display* display = nullptr;
  GetError get_error = nullptr;
};

WaylandConnection g_wayland;

}  // namespace

void ignore_broken_pipes() {
#ifndef _WIN32
  // A write to a display server that has gone away would otherwise kill the
  // process with SIGPIPE, silently, before Xlib or the check below could say
  // what happened. Left alone when the program chose its own disposition.
  struct sigaction now {};
  if (sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
  }
#endif
}

void watch_connection() {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  forget_connection();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(g_state.window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  // SDL has libwayland-client loaded already; this takes the same copy.
  g_wayland.library = SDL_LoadObject("libwayland-client.so.0");
  if (!g_wayland.library) return;
  g_wayland.get_error =
      reinterpret_cast<GetError>(SDL_LoadFunction(g_wayland.library, "wl_display_get_error"));
  g_wayland.display = info.info.wl.display;
#endif
}

void end_if_connection_broken() {
  if (!g_wayland.get_error || !g_wayland.display) return;
  const int error = g_wayland.get_error(g_wayland.display);
  if (error == 0) return;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::fprintf(stderr, "Wayland connection to %s broken (%s)\n", name ? name : "wayland-0",
               std::strerror(error));
  std::exit(1);
}

void forget_connection() {
  if (g_wayland.library) SDL_UnloadObject(g_wayland.library);
  g_wayland = WaylandConnection{};
}

}  // namespace plimko::window::sdl
