// Preloaded into the program under measurement (LD_PRELOAD): counts
// SDL_RenderPresent calls and notes when the first few happened and which
// renderer presented, in a small file the measuring tool maps too. The
// program itself is not changed.
//
//   g++ -O2 -shared -fPIC count_presents.cpp $(pkg-config --cflags sdl2) -ldl
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "present_log.h"

namespace {

PresentLog* g_log = nullptr;
void (*g_real_present)(SDL_Renderer*) = nullptr;

__attribute__((constructor)) void open_log() {
  g_real_present = reinterpret_cast<void (*)(SDL_Renderer*)>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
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

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  if (g_real_present) g_real_present(renderer);
  if (!g_log) return;
  const uint64_t n = __atomic_load_n(&g_log->presents, __ATOMIC_RELAXED);
  if (n < kLoggedPresents) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    g_log->at_ns[n] = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }
  if (n == 0) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name)
      std::strncpy(g_log->renderer, info.name, sizeof g_log->renderer - 1);
  }
  __atomic_store_n(&g_log->presents, n + 1, __ATOMIC_RELEASE);
}
