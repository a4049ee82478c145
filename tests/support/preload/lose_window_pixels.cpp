// Preloaded into the program by the e2e tests (LD_PRELOAD): makes the
// window's own pixels count as lost every PLIMKO_TEST_RESET_EVERY-th send,
// as after a device reset, which a virtual X server never produces by
// itself. The send goes through; then the window's pixels in memory are
// scribbled over (magenta) and the send reports failure, so the program must
// take them again, bands and all, before its next frame.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>

namespace {

int (*g_real_update)(SDL_Window*) = nullptr;
int (*g_real_update_rects)(SDL_Window*, const SDL_Rect*, int) = nullptr;
int g_every = 0, g_to_go = 0;

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void start() {
  g_real_update = real<decltype(g_real_update)>("SDL_UpdateWindowSurface");
  g_real_update_rects = real<decltype(g_real_update_rects)>("SDL_UpdateWindowSurfaceRects");
  if (const char* every = std::getenv("PLIMKO_TEST_RESET_EVERY"))
    g_every = g_to_go = std::max(0, std::atoi(every));
  ::unsetenv("LD_PRELOAD");  // not for the program's children
}

// The send's own result, or a failure after scribbling when one is due.
int lose_if_due(SDL_Window* window, int result) {
  if (g_every <= 0 || --g_to_go > 0) return result;
  g_to_go = g_every;
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s) return result;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return result;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255));
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_SetError("the window's pixels were lost (PLIMKO_TEST_RESET_EVERY)");
  return -1;
}

}  // namespace

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  return lose_if_due(window, g_real_update ? g_real_update(window) : -1);
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  return lose_if_due(window, g_real_update_rects ? g_real_update_rects(window, rects, count) : -1);
}
