// A display connection that breaks ends the program, through the core.
// SDL's Wayland driver goes on over a broken one as if nothing happened,
// presenting to nobody, so its connection is checked here at each event
// handling, and a break reported to the core (Events::display_gone).
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {

bool on_wayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "wayland") == 0;
}

void watch_wayland() {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  release_wayland();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(g_state.window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  // SDL has libwayland-client loaded already; this takes the same copy.
  g_state.wayland.library = SDL_LoadObject("libwayland-client.so.0");
  if (!g_state.wayland.library) return;
  g_state.wayland.get_error = reinterpret_cast<decltype(g_state.wayland.get_error)>(
      SDL_LoadFunction(g_state.wayland.library, "wl_display_get_error"));
  g_state.wayland.display = info.info.wl.display;
#endif
}

std::string wayland_lost() {
  if (!g_state.wayland.get_error || !g_state.wayland.display) return {};
  const int error = g_state.wayland.get_error(g_state.wayland.display);
  if (error == 0) return {};
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return std::string("Wayland connection to ") + (name ? name : "wayland-0") + " broken (" +
         std::strerror(error) + ")";
}

void release_wayland() {
  if (g_state.wayland.library) SDL_UnloadObject(g_state.wayland.library);
  g_state.wayland = WaylandLink{};
}

}  // namespace plimko::window::sdl
