// A display connection that breaks ends the program, through the core.
// SDL's Wayland driver goes on over a broken one as if nothing happened,
// presenting to nobody, so its connection is checked here at each event
// handling, and a break reported to the core (Events::display_gone).
// Presents through the renderer wait for the compositor's frame callback
// after their commit (SDL's vsync waits before it, which holds every
// picture back a frame): see wayland_paces in sdl_state.h.
#include <SDL.h>
#include <SDL_syswm.h>

#ifndef _WIN32
#include <poll.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>

#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {

namespace {

constexpr uint32_t kSurfaceFrameRequest = 3;  // wl_surface.frame

template <typename F>
void find(F* f, const char* name) {
  *f = reinterpret_cast<F>(SDL_LoadFunction(g_state.wayland.library, name));
}

void frame_done(void* data, wl_proxy* callback, uint32_t) {
  auto* link = static_cast<WaylandLink*>(data);
  if (callback != link->callback) return;
  link->destroy_proxy(callback);
  link->callback = nullptr;
  link->frame_done = true;
}

void (*const kCallbackListener[])(void*, wl_proxy*, uint32_t) = {frame_done};

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
// The frame callbacks' calls, on a queue of their own so that SDL's event
// pumping never dispatches them; false when any is missing.
bool link_frame_callbacks(wl_proxy* surface) {
  WaylandLink& w = g_state.wayland;
  find(&w.create_queue, "wl_display_create_queue");
  find(&w.destroy_queue, "wl_event_queue_destroy");
  find(&w.create_wrapper, "wl_proxy_create_wrapper");
  find(&w.destroy_wrapper, "wl_proxy_wrapper_destroy");
  find(&w.set_queue, "wl_proxy_set_queue");
  find(&w.get_version, "wl_proxy_get_version");
  find(&w.marshal_flags, "wl_proxy_marshal_flags");
  find(&w.add_listener, "wl_proxy_add_listener");
  find(&w.destroy_proxy, "wl_proxy_destroy");
  find(&w.flush, "wl_display_flush");
  find(&w.get_fd, "wl_display_get_fd");
  find(&w.prepare_read_queue, "wl_display_prepare_read_queue");
  find(&w.read_events, "wl_display_read_events");
  find(&w.cancel_read, "wl_display_cancel_read");
  find(&w.dispatch_queue_pending, "wl_display_dispatch_queue_pending");
  w.callback_interface =
      static_cast<const wl_interface*>(SDL_LoadFunction(w.library, "wl_callback_interface"));
  if (!w.create_queue || !w.destroy_queue || !w.create_wrapper || !w.destroy_wrapper ||
      !w.set_queue || !w.get_version || !w.marshal_flags || !w.add_listener || !w.destroy_proxy ||
      !w.flush || !w.get_fd || !w.prepare_read_queue || !w.read_events || !w.cancel_read ||
      !w.dispatch_queue_pending || !w.callback_interface || !surface)
    return false;
  w.queue = w.create_queue(w.display);
  if (!w.queue) return false;
  w.surface = static_cast<wl_proxy*>(w.create_wrapper(surface));
  if (!w.surface) return false;
  w.set_queue(w.surface, w.queue);
  return true;
}
#endif

void drop_frame_callbacks() {
  WaylandLink& w = g_state.wayland;
  if (w.callback) w.destroy_proxy(w.callback);
  if (w.surface) w.destroy_wrapper(w.surface);
  if (w.queue) w.destroy_queue(w.queue);
  w.callback = w.surface = nullptr;
  w.queue = nullptr;
}

}  // namespace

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
  // Without them SDL's vsync paces, as before.
  if (!link_frame_callbacks(reinterpret_cast<wl_proxy*>(info.info.wl.surface)))
    drop_frame_callbacks();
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
  WaylandLink& w = g_state.wayland;
  drop_frame_callbacks();
  if (w.unsynced && w.unsynced == g_state.renderer) SDL_RenderSetVSync(w.unsynced, 1);
  if (w.library) SDL_UnloadObject(w.library);
  w = WaylandLink{};
}

bool wayland_paces(SDL_Renderer* renderer) {
  WaylandLink& w = g_state.wayland;
  if (!w.surface || !renderer || !g_state.renderer_vsync) return false;
  if (w.unsynced != renderer) {
    if (SDL_RenderSetVSync(renderer, 0) != 0) return false;
    w.unsynced = renderer;
  }
  return true;
}

void ask_frame_callback() {
  WaylandLink& w = g_state.wayland;
  // One that never came (a window the compositor does not show) is dropped.
  if (w.callback) w.destroy_proxy(w.callback);
  w.frame_done = false;
  w.callback = w.marshal_flags(w.surface, kSurfaceFrameRequest, w.callback_interface,
                               w.get_version(w.surface), 0, nullptr);
  if (w.callback)
    w.add_listener(w.callback,
                   reinterpret_cast<void (**)(void)>(
                       const_cast<void (**)(void*, wl_proxy*, uint32_t)>(kCallbackListener)),
                   &w);
}

void wait_frame_callback() {
#ifndef _WIN32
  WaylandLink& w = g_state.wayland;
  if (!w.callback) return;
  const Uint64 give_up = SDL_GetTicks64() + 10 * (g_state.period.count() / 1000 + 1);
  while (!w.frame_done) {
    w.flush(w.display);
    if (w.prepare_read_queue(w.display, w.queue) != 0) {
      w.dispatch_queue_pending(w.display, w.queue);  // read already, by SDL or us
      continue;
    }
    const Uint64 now = SDL_GetTicks64();
    pollfd fd{w.get_fd(w.display), POLLIN, 0};
    if (now >= give_up || poll(&fd, 1, static_cast<int>(give_up - now)) <= 0) {
      w.cancel_read(w.display);
      return;
    }
    if (w.read_events(w.display) != 0) return;  // a broken connection ends it later
    w.dispatch_queue_pending(w.display, w.queue);
  }
#endif
}

}  // namespace plimko::window::sdl
