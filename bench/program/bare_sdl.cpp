// The baseline for measuring the whole program: a bare SDL program that
// opens the same window the demo opens (borderless, over the whole screen,
// the same renderer, the same logical size and pacing) and only clears it
// and presents, once per displayed frame. A mouse click or SIGTERM ends it.
//
// With --texture it also does what the demo's window layer does with each
// finished picture: uploads a 320x240 streaming texture and draws it scaled,
// which tells the cost of showing a picture apart from the cost of making it.
//
//   g++ -O2 bare_sdl.cpp $(pkg-config --cflags --libs sdl2) -o bare_sdl
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  const bool texture = argc > 1 && std::strcmp(argv[1], "--texture") == 0;
  using Clock = std::chrono::steady_clock;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (!std::getenv("SDL_VIDEODRIVER") && (!runtime_dir || !*runtime_dir))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) mode.w = 320, mode.h = 240;
  SDL_Window* window =
      SDL_CreateWindow("", 0, 0, mode.w, mode.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (!window) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RenderSetLogicalSize(renderer, 320, 240);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  // Not black, so that a screenshot can tell the first frame from no window.
  SDL_SetRenderDrawColor(renderer, 0, 0, 96, 255);
  SDL_Texture* picture = nullptr;
  std::vector<Uint32> pixels(320 * 240, 0x000060);  // the same dark blue
  if (texture) {
    picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 320, 240);
    if (!picture) {
      std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
      return 1;
    }
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
  }

  // The demo's pacing: presents that return at once, eight in a row, mean
  // nothing waits for the retrace, so a clock waits instead.
  Clock::duration period = std::chrono::microseconds(16667);
  if (mode.refresh_rate > 0) period = std::chrono::microseconds(1000000 / mode.refresh_rate);
  int quick = 0;
  bool clock_paced = false;
  Clock::time_point deadline{};
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        SDL_Quit();
        return 0;
      }
    if (picture) SDL_UpdateTexture(picture, nullptr, pixels.data(), 320 * sizeof(Uint32));
    SDL_RenderClear(renderer);
    if (picture) SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    const Clock::time_point before = Clock::now();
    SDL_RenderPresent(renderer);
    const Clock::time_point after = Clock::now();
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
