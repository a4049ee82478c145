// For tests only: PLIMKO_TEST_RESET_EVERY=N makes the window's pixels count
// as lost (scribbled over) every N-th frame, as after a device reset, which a
// virtual X server never produces by itself.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {
namespace {

void lose_surface() {
  if (!g_state.surface) return;
  if (SDL_MUSTLOCK(g_state.surface) && SDL_LockSurface(g_state.surface) != 0) return;
  SDL_FillRect(g_state.surface, nullptr, SDL_MapRGB(g_state.surface->format, 255, 0, 255));
  if (SDL_MUSTLOCK(g_state.surface)) SDL_UnlockSurface(g_state.surface);
  g_state.surface_lost = true;
}

}  // namespace

void start_fault_injection() {
  g_state.reset_every = g_state.frames_to_reset = 0;
  if (const char* every = std::getenv("PLIMKO_TEST_RESET_EVERY"))
    g_state.reset_every = g_state.frames_to_reset = std::max(0, std::atoi(every));
}

void inject_faults() {
  if (g_state.reset_every > 0 && --g_state.frames_to_reset <= 0) {
    g_state.frames_to_reset = g_state.reset_every;
    lose_surface();
  }
}

}  // namespace plimko::window::sdl
