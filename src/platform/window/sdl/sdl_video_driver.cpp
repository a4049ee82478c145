/*
 * Picks video driver names from three strings, the first matching test deciding; empty counts as
 * unset, and null names none.
 */
#include "window/sdl/sdl_video_driver.h"

namespace plimko::window::sdl {
namespace {

bool set(const char* value) {
  return value && *value;
}

}  // namespace

const char* preferred_video_drivers(const char* sdl_videodriver, const char* xdg_runtime_dir,
                                    const char* wayland_display) {
  if (set(sdl_videodriver)) return nullptr;
  // Tested before wayland_display, since a relative Wayland socket name is resolved in this
  // directory.
  if (!set(xdg_runtime_dir)) return "x11";
  if (set(wayland_display)) return "wayland,x11";
  return nullptr;
}

}  // namespace plimko::window::sdl
