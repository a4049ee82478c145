// Xlib through SDL's own copy of libX11: the program does not link libX11,
// and the desktop-size check asks every second, so the calls are found once.
#include "window/sdl/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

struct X11Link {
  void* library = nullptr;
  Display* display = nullptr;
  decltype(&XQueryExtension) query_extension = nullptr;
  decltype(&XGetGeometry) get_geometry = nullptr;
  Window (*default_root)(Display*) = nullptr;
};

X11Link g_x11;

}  // namespace

void link_x11() {
  unlink_x11();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(g_state.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL has libX11 loaded already, privately; this takes the same copy.
  void* library = SDL_LoadObject("libX11.so.6");
  if (!library) return;
  g_x11.library = library;
  g_x11.display = info.info.x11.display;
  g_x11.query_extension =
      reinterpret_cast<decltype(&XQueryExtension)>(SDL_LoadFunction(library, "XQueryExtension"));
  g_x11.get_geometry =
      reinterpret_cast<decltype(&XGetGeometry)>(SDL_LoadFunction(library, "XGetGeometry"));
  g_x11.default_root =
      reinterpret_cast<Window (*)(Display*)>(SDL_LoadFunction(library, "XDefaultRootWindow"));
}

void unlink_x11() {
  if (g_x11.library) SDL_UnloadObject(g_x11.library);
  g_x11 = X11Link{};
}

int x11_has_extension(const char* name) {
  if (!g_x11.query_extension) return -1;
  int opcode = 0, event = 0, error = 0;
  return g_x11.query_extension(g_x11.display, name, &opcode, &event, &error) ? 1 : 0;
}

bool x11_screen_size(int* width, int* height) {
  if (!g_x11.get_geometry || !g_x11.default_root) return false;
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!g_x11.get_geometry(g_x11.display, g_x11.default_root(g_x11.display), &root, &x, &y, &w, &h,
                          &border, &depth))
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

#else  // no X in this SDL (Windows)

void link_x11() {}
void unlink_x11() {}
int x11_has_extension(const char*) {
  return -1;
}
bool x11_screen_size(int*, int*) {
  return false;
}

#endif

}  // namespace plimko::window::sdl
