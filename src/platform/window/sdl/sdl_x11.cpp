// X11 facts that SDL does not give: which extensions the server offers (for
// direct rendering) and how big its screen is now; full screen asked of the
// window manager the way that waits for nothing; and a broken connection
// ending the program through the core. Through SDL's own copy of libX11:
// the program does not link libX11, and the desktop-size check asks every
// second, so the calls are found once, at open.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Xlib calls this from inside whichever of its calls found the connection
// broken, on the program's thread (not a signal handler), and ends the
// process itself should it return: there is no returning to the core from
// here, and nothing after it may use the connection. So the loss goes
// straight to the core's own way out, which never returns, in place of
// Xlib's own message and exit.
int on_connection_broken(_XDisplay*) {
  const char* name = std::getenv("DISPLAY");
  const std::string why =
      std::string("X connection to ") + (name && *name ? name : ":0") + " broken";
  if (g_state.end_for_lost_display) g_state.end_for_lost_display(why.c_str());
  return 0;  // without the core's way out, Xlib's exit
}

}  // namespace

void watch_x11() {
  release_x11_watch();
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  X11Watch& w = g_state.x11_watch;
  w.library = SDL_LoadObject("libX11.so.6");  // the copy SDL has loaded
  if (!w.library) return;
  w.set_handler =
      reinterpret_cast<decltype(w.set_handler)>(SDL_LoadFunction(w.library, "XSetIOErrorHandler"));
  if (w.set_handler) w.before = w.set_handler(on_connection_broken);
}

void release_x11_watch() {
  X11Watch& w = g_state.x11_watch;
  if (w.set_handler) w.set_handler(w.before);
  if (w.library) SDL_UnloadObject(w.library);
  w = X11Watch{};
}

void link_x11() {
  release_x11();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(g_state.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL has libX11 loaded already, privately; this takes the same copy.
  void* library = SDL_LoadObject("libX11.so.6");
  if (!library) return;
  X11Link& x = g_state.x11;
  x.library = library;
  x.display = info.info.x11.display;
  x.query_extension =
      reinterpret_cast<decltype(x.query_extension)>(SDL_LoadFunction(library, "XQueryExtension"));
  x.get_geometry =
      reinterpret_cast<decltype(x.get_geometry)>(SDL_LoadFunction(library, "XGetGeometry"));
  x.default_root =
      reinterpret_cast<decltype(x.default_root)>(SDL_LoadFunction(library, "XDefaultRootWindow"));
  x.window = info.info.x11.window;
  x.intern_atom =
      reinterpret_cast<decltype(x.intern_atom)>(SDL_LoadFunction(library, "XInternAtom"));
  x.change_property =
      reinterpret_cast<decltype(x.change_property)>(SDL_LoadFunction(library, "XChangeProperty"));
}

#else  // no X in this SDL (Windows)

void watch_x11() {}
void release_x11_watch() {}
void link_x11() {}

#endif

void release_x11() {
  if (g_state.x11.library) SDL_UnloadObject(g_state.x11.library);
  g_state.x11 = X11Link{};
}

int x11_has_extension(const char* name) {
  const X11Link& x = g_state.x11;
  if (!x.query_extension) return -1;
  int opcode = 0, event = 0, error = 0;
  return x.query_extension(x.display, name, &opcode, &event, &error) ? 1 : 0;
}

bool x11_screen_size(int* width, int* height) {
  const X11Link& x = g_state.x11;
  if (!x.get_geometry || !x.default_root) return false;
  unsigned long root = 0;
  int at_x = 0, at_y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!x.get_geometry(x.display, x.default_root(x.display), &root, &at_x, &at_y, &w, &h, &border,
                      &depth))
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// Whether asking an OpenGL renderer about the retrace is worth its cost. A
// GPU driver's swap control reaches an X client only through direct
// rendering, which the server offers as DRI3, DRI2 or NVIDIA's own GLX; a
// virtual X server has none of them, and making an OpenGL context there only
// to be told "no swap control" loads Mesa's software rasteriser: 150 ms and
// 75 MB. Other window systems are asked directly.
bool may_have_swap_control() {
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"})
    if (x11_has_extension(name) != 0) return true;  // offered, or not X: ask the renderer
  return false;
}

// The window manager's protocol (EWMH) lets a window that is not mapped yet
// ask for full screen in its own _NET_WM_STATE, read as it maps. SDL's
// request, made on a mapped window, waits up to a tenth of a second for the
// window to change (all of it when no window manager answers), and makes the
// window's pixels anew whatever came of it: on a 4K screen another 33 MB to
// fill and send.
bool x11_ask_full_screen() {
  const X11Link& x = g_state.x11;
  if (!x.intern_atom || !x.change_property || !x.window) return false;
  // Once mapped (a display opened again), only a request reaches a window
  // manager: SDL's, after the first picture.
  if (SDL_GetWindowFlags(g_state.window) & SDL_WINDOW_SHOWN) return false;
  const unsigned long state = x.intern_atom(x.display, "_NET_WM_STATE", 0);
  const unsigned long full_screen = x.intern_atom(x.display, "_NET_WM_STATE_FULLSCREEN", 0);
  if (!state || !full_screen) return false;
  constexpr unsigned long kAtomType = 4;  // XA_ATOM
  constexpr int kReplace = 0;             // PropModeReplace
  // Format 32 properties are handed over as longs, whatever their size.
  const long value = static_cast<long>(full_screen);
  x.change_property(x.display, x.window, state, kAtomType, 32, kReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  return true;
}

}  // namespace plimko::window::sdl
