// Showing a finished frame on a 1280x1024 window: the picture scaled by 4
// into the window's pixels, against SDL's own scaling blit and against the
// whole-window clear a bare SDL program does each frame; and the demo's
// usual frame, where only the rows that changed since the last one are
// scaled.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "core/core_state.h"
#include "core/display/changed_rows.h"
#include "demo_state.h"
#include "window/sdl/sdl_placement.h"

namespace plimko::bench {
namespace {

constexpr int kWindowWidth = 1280, kWindowHeight = 1024;

struct WindowMemory {
  std::vector<uint32_t> memory = std::vector<uint32_t>(size_t{kWindowWidth} * kWindowHeight);
  window::sdl::WindowPixels pixels() {
    return {memory.data(), kWindowWidth, kWindowHeight, kWindowWidth * 4};
  }
};

// The demo's picture with the character in walk-right frame `frame`.
bool composed(int frame, Surface* out) {
  if (!set_up_demo(frame)) return false;
  compose_frame();
  *out = core::back_buffer();
  return true;
}

constexpr int64_t kScaledBytes = int64_t{kScreenWidth} * 4 * kScreenHeight * 4 * 4;

void BM_scale_ours(benchmark::State& state) {
  Surface picture;
  if (!composed(3, &picture)) {
    state.SkipWithError("cannot load the default art");
    return;
  }
  WindowMemory window;
  const window::sdl::Placement at =
      window::sdl::place_picture(picture.width, picture.height, kWindowWidth, kWindowHeight);
  for (auto _ : state) {
    window::sdl::scale_rows(picture, 0, picture.height, window.pixels(), at);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kScaledBytes);
}
BENCHMARK(BM_scale_ours)->Name("show/scale_x4/ours");

void BM_scale_sdl(benchmark::State& state) {
  Surface picture;
  if (!composed(3, &picture)) {
    state.SkipWithError("cannot load the default art");
    return;
  }
  SDL_Surface* from = sdl_copy(picture);
  SDL_Surface* window =
      SDL_CreateRGBSurfaceWithFormat(0, kWindowWidth, kWindowHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  if (!from || !window) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (auto _ : state) {
    SDL_Rect to{0, 32, kScreenWidth * 4, kScreenHeight * 4};
    SDL_BlitScaled(from, nullptr, window, &to);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kScaledBytes);
  SDL_FreeSurface(window);
  SDL_FreeSurface(from);
}
BENCHMARK(BM_scale_sdl)->Name("show/scale_x4/sdl_blit_scaled");

// What the bare SDL program of scripts/measure-program does each frame.
void BM_clear_window_sdl(benchmark::State& state) {
  SDL_Surface* window =
      SDL_CreateRGBSurfaceWithFormat(0, kWindowWidth, kWindowHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  if (!window) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (auto _ : state) {
    SDL_FillRect(window, nullptr, 0x000060);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWindowWidth} * kWindowHeight * 4);
  SDL_FreeSurface(window);
}
BENCHMARK(BM_clear_window_sdl)->Name("show/clear_window/sdl_fill_rect");

// Two walking frames in turn: the character's rows and the numbers change,
// the rest of the backdrop does not.
void BM_demo_frame(benchmark::State& state) {
  Surface frames[2];
  if (!composed(2, &frames[0]) || !composed(3, &frames[1])) {
    state.SkipWithError("cannot load the default art");
    return;
  }
  WindowMemory window;
  const window::sdl::Placement at =
      window::sdl::place_picture(frames[0].width, frames[0].height, kWindowWidth, kWindowHeight);
  Surface shown;
  std::vector<window::RowRun> runs;
  int which = 0, rows = 0;
  for (auto _ : state) {
    const Surface& picture = frames[which];
    which ^= 1;
    core::changed_rows(picture, &shown, core::kMergeGap, &runs);
    for (const window::RowRun& run : runs)
      window::sdl::scale_rows(picture, run.first, run.end, window.pixels(), at);
    benchmark::ClobberMemory();
  }
  for (const window::RowRun& run : runs) rows += run.end - run.first;
  state.SetLabel(std::to_string(rows) + " of 240 rows scaled");
}
BENCHMARK(BM_demo_frame)->Name("show/demo_frame/changed_rows");

}  // namespace
}  // namespace plimko::bench
