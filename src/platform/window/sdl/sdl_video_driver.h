// Which of SDL's video drivers to try, from the environment: a pure
// decision, tested natively; sdl_window.cpp hands it to SDL.
#pragma once

namespace plimko::window::sdl {

// SDL_HINT_VIDEODRIVER's value, or nullptr to leave SDL its own order.
// - SDL_VIDEODRIVER set: the user's choice, untouched (nullptr).
// - No XDG_RUNTIME_DIR: no compositor can be reached, and probing for one
//   prints a line of its own: "x11".
// - WAYLAND_DISPLAY set: "wayland,x11". On a scaled output the compositor
//   stretches an X client's pixels by design; a Wayland client can draw at
//   the output's own. SDL 2.26 would try X first.
// - Otherwise nullptr.
const char* preferred_video_drivers(const char* sdl_videodriver, const char* xdg_runtime_dir,
                                    const char* wayland_display);

}  // namespace plimko::window::sdl
