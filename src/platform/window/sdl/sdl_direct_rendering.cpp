// Whether asking an OpenGL renderer about the retrace is worth its cost. A
// GPU driver's swap control reaches an X client only through direct
// rendering, which the server offers as DRI3, DRI2 or NVIDIA's own GLX; a
// virtual X server has none of them, and making an OpenGL context there only
// to be told "no swap control" loads Mesa's software rasteriser: 150 ms and
// 75 MB. Other window systems are asked directly.
#include "window/sdl/sdl_state.h"
#include "window/sdl/sdl_x11.h"

namespace plimko::window::sdl {

bool may_have_swap_control() {
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"})
    if (x11_has_extension(name) != 0) return true;  // offered, or not X: ask the renderer
  return false;
}

}  // namespace plimko::window::sdl
