// Preloaded into the program under measurement (LD_PRELOAD): counts the
// frames it presents (SDL_RenderPresent, or SDL_UpdateWindowSurface and
// SDL_UpdateWindowSurfaceRects for a window's own pixels) and notes when the
// first few happened, how long they took and how they were presented, how
// often the whole window was sent and how many window surfaces SDL made
// (SDL_GetWindowSurface), in a small file the measuring tool and the e2e
// tests map too. The program itself is not changed; it can be made to stop
// itself after a given present (present_log.h).
//
//   g++ -O2 -shared -fPIC count_presents.cpp $(pkg-config --cflags sdl2) -ldl
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "present_log.h"

namespace {

PresentLog* g_log = nullptr;
void (*g_real_present)(SDL_Renderer*) = nullptr;
int (*g_real_update)(SDL_Window*) = nullptr;
int (*g_real_update_rects)(SDL_Window*, const SDL_Rect*, int) = nullptr;
SDL_Surface* (*g_real_get_surface)(SDL_Window*) = nullptr;
uint64_t g_stop_after = 0;  // 0: never
// Put in the user data of each window surface once counted: SDL makes a new
// surface record for new pixels, and its address may well be the old one's.
char g_counted_mark;

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void open_log() {
  g_real_present = real<decltype(g_real_present)>("SDL_RenderPresent");
  g_real_update = real<decltype(g_real_update)>("SDL_UpdateWindowSurface");
  g_real_update_rects = real<decltype(g_real_update_rects)>("SDL_UpdateWindowSurfaceRects");
  g_real_get_surface = real<decltype(g_real_get_surface)>("SDL_GetWindowSurface");
  if (const char* n = std::getenv(kStopAfterPresentsVariable))
    g_stop_after = std::strtoull(n, nullptr, 10);
  const char* path = std::getenv(kPresentLogVariable);
  if (!path) return;
  const int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  void* p = ::mmap(nullptr, sizeof(PresentLog), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p != MAP_FAILED) g_log = static_cast<PresentLog*>(p);
  // The program's own children (none expected) must not count.
  ::unsetenv("LD_PRELOAD");
}

int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A present that began at `began` has just returned. `renderer` names how the
// first frame was presented; null for a window surface.
void count(SDL_Renderer* renderer, int64_t began) {
  if (!g_log) return;
  const uint64_t n = __atomic_load_n(&g_log->presents, __ATOMIC_RELAXED);
  if (n < kLoggedPresents) {
    g_log->at_ns[n] = now_ns();
    g_log->took_ns[n] = g_log->at_ns[n] - began;
  }
  if (n == 0) {
    SDL_RendererInfo info{};
    const char* how = "window surface";
    if (renderer) how = SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "?";
    std::strncpy(g_log->renderer, how, sizeof g_log->renderer - 1);
  }
  __atomic_store_n(&g_log->presents, n + 1, __ATOMIC_RELEASE);
  if (n + 1 == g_stop_after) ::raise(SIGSTOP);
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  const int64_t began = now_ns();
  if (g_real_present) g_real_present(renderer);
  count(renderer, began);
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  const int64_t began = now_ns();
  const int result = g_real_update ? g_real_update(window) : -1;
  if (g_log) __atomic_add_fetch(&g_log->whole_window_sends, 1, __ATOMIC_RELAXED);
  count(nullptr, began);
  return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects,
                                            int count_of_rects) {
  const int64_t began = now_ns();
  const int result = g_real_update_rects ? g_real_update_rects(window, rects, count_of_rects) : -1;
  count(nullptr, began);
  return result;
}

extern "C" SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
  SDL_Surface* surface = g_real_get_surface ? g_real_get_surface(window) : nullptr;
  if (g_log && surface && surface->userdata != &g_counted_mark) {
    surface->userdata = &g_counted_mark;
    __atomic_add_fetch(&g_log->surfaces_made, 1, __ATOMIC_RELAXED);
  }
  return surface;
}
