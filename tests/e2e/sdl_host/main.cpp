// A host program that uses SDL itself (its timer and its event queue) and
// the library's display: after close_display(), SDL must still be the
// host's. Prints what it lost and exits 1; exits 0 when nothing was lost,
// 2 when SDL or the display would not start.
#include <SDL.h>

#include <atomic>
#include <cstdio>

#include "plimko/platform.h"

namespace {

std::atomic<int> g_ticks{0};

Uint32 tick(Uint32 interval, void*) {
  ++g_ticks;
  return interval;
}

// Whether the host's timer still fires and its event queue still carries
// an event of its own, within about a second.
bool host_sdl_works(const char* when) {
  bool ok = true;
  if (SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_EVENTS) != (SDL_INIT_TIMER | SDL_INIT_EVENTS)) {
    std::printf("%s: SDL_WasInit says timer %d, events %d\n", when,
                SDL_WasInit(SDL_INIT_TIMER) != 0, SDL_WasInit(SDL_INIT_EVENTS) != 0);
    ok = false;
  }
  const int before = g_ticks;
  const Uint32 deadline = SDL_GetTicks() + 1000;
  while (g_ticks == before && SDL_GetTicks() < deadline) SDL_Delay(5);
  if (g_ticks == before) {
    std::printf("%s: the host's timer no longer fires\n", when);
    ok = false;
  }
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  event.user.code = 42;
  bool back = false;
  if (SDL_PushEvent(&event) == 1) {
    SDL_Event got;
    while (SDL_PollEvent(&got))
      if (got.type == SDL_USEREVENT && got.user.code == 42) back = true;
  }
  if (!back) {
    std::printf("%s: the host's event queue lost its event\n", when);
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    std::printf("SDL_Init: %s\n", SDL_GetError());
    return 2;
  }
  const SDL_TimerID timer = SDL_AddTimer(10, tick, nullptr);
  if (!timer || !host_sdl_works("before")) return 2;

  plimko::start_bmp_decoder();
  if (!plimko::start_sprites() || !plimko::open_window(320, 240, 32, "host")) {
    std::printf("no display: %s\n", plimko::display_error());
    return 2;
  }
  plimko::start_mouse();
  plimko::start_keyboard();
  for (int i = 0; i < 3; ++i) plimko::present_frame();
  plimko::release_mouse();
  plimko::release_keyboard();
  plimko::close_display();
  plimko::release_images();
  const bool ok = host_sdl_works("after close_display");
  SDL_RemoveTimer(timer);
  SDL_Quit();
  return ok ? 0 : 1;
}
