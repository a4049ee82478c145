// Whether asking an OpenGL renderer about the retrace is worth its cost. A
// GPU driver's swap control reaches an X client only through direct
// rendering, which the server offers as DRI3, DRI2 or NVIDIA's own GLX; a
// virtual X server has none of them, and making an OpenGL context there only
// to be told "no swap control" loads Mesa's software rasteriser: 150 ms and
// 75 MB. Other window systems are asked directly.
#include <SDL.h>
#include <SDL_syswm.h>

#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {

bool may_have_swap_control() {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(g_state.window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // SDL has libX11 loaded already, privately; this takes the same copy.
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (!x11) return true;
  using QueryExtension = decltype(&XQueryExtension);
  const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
  bool direct = query == nullptr;  // cannot tell: ask the renderer
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (query && query(info.info.x11.display, name, &opcode, &event, &error)) direct = true;
  }
  SDL_UnloadObject(x11);
  return direct;
#else
  return true;
#endif
}

}  // namespace plimko::window::sdl
