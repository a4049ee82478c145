// The baseline for measuring the whole program: a bare SDL program that
// opens the same window the demo opens (borderless, over the whole screen,
// made full-screen after its first frame, the same 60 Hz pacing) and only
// clears it and presents, once per displayed frame. A mouse click or SIGTERM
// ends it.
//
// By default it shows frames the way the demo does, in the window's own
// pixels (SDL_GetWindowSurface, SDL_UpdateWindowSurface), clearing the whole
// window each frame. With --renderer it clears and presents with SDL's
// default renderer instead, as most SDL programs do.
//
// With --input it is the reference for the latency from a press to the
// picture (scripts/measure-latency): the events are read at the top of each
// frame, as most SDL programs read them, a white bar moves right a pixel per
// frame while Right is held, and a square follows the mouse (taken in
// relative mode, as the demo takes it).
//
//   g++ -O2 bare_sdl.cpp $(pkg-config --cflags --libs sdl2) -o bare_sdl
//
// It builds for Windows too (scripts/measure-latency makes bare_sdl.exe
// against the cross build's SDL2, to measure it under Wine).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

[[noreturn]] void fail() {
  std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  bool use_renderer = false, input = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--renderer") == 0) {
      use_renderer = true;
    } else if (std::strcmp(argv[i], "--input") == 0) {
      input = true;
    } else {
      std::fprintf(stderr, "bare_sdl: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  using Clock = std::chrono::steady_clock;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#ifndef _WIN32
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (!std::getenv("SDL_VIDEODRIVER") && (!runtime_dir || !*runtime_dir))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail();
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) mode.w = 320, mode.h = 240;
  SDL_Window* window =
      SDL_CreateWindow("", 0, 0, mode.w, mode.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (!window) fail();
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_Renderer* renderer = nullptr;
  if (use_renderer) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) fail();
  }

  // The demo's pacing: presents that return at once, eight in a row, mean
  // nothing waits for the retrace, so a clock waits instead.
  Clock::duration period = std::chrono::microseconds(16667);
  if (mode.refresh_rate > 0) period = std::chrono::microseconds(1000000 / mode.refresh_rate);
  int quick = 0;
  bool clock_paced = false, fullscreen = false;
  Clock::time_point deadline{};
  int bar_x = 0, mouse_x = mode.w / 2, mouse_y = mode.h / 2;
  if (input) SDL_SetRelativeMouseMode(SDL_TRUE);
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        SDL_Quit();
        return 0;
      }
      if (e.type == SDL_MOUSEMOTION) {
        mouse_x = (mouse_x + e.motion.xrel + mode.w) % mode.w;
        mouse_y = (mouse_y + e.motion.yrel + mode.h) % mode.h;
      }
    }
    if (input && SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_RIGHT]) bar_x = (bar_x + 1) % mode.w;
    const SDL_Rect bar{bar_x, mode.h / 4, 8, mode.h / 8}, square{mouse_x, mouse_y, 8, 8};
    const Clock::time_point before = Clock::now();
    if (renderer) {
      // Not black, so that a screenshot can tell the first frame from no window.
      SDL_SetRenderDrawColor(renderer, 0, 0, 96, 255);
      SDL_RenderClear(renderer);
      if (input) {
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderFillRect(renderer, &bar);
        SDL_RenderFillRect(renderer, &square);
      }
      SDL_RenderPresent(renderer);
    } else {
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (!surface) fail();
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 96));
      if (input) {
        SDL_FillRect(surface, &bar, SDL_MapRGB(surface->format, 255, 255, 255));
        SDL_FillRect(surface, &square, SDL_MapRGB(surface->format, 255, 255, 255));
      }
      SDL_UpdateWindowSurface(window);
    }
    const Clock::time_point after = Clock::now();
    if (!fullscreen) {
      fullscreen = true;
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
      continue;
    }
    if (!clock_paced) {
      quick = (after - before < period / 4) ? quick + 1 : 0;
      if (quick >= 8) {
        clock_paced = true;
        deadline = after;
      }
      continue;
    }
    deadline += period;
    const Clock::time_point now = Clock::now();
    if (now < deadline)
      std::this_thread::sleep_until(deadline);
    else if (now - deadline > period)
      deadline = now;
  }
}
