// One displayed frame's work: the demo's compose_frame on the default art,
// the same picture made with SDL's surface blitter, and a bare frame copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "core/core_state.h"
#include "core/drawing/sprites.h"
#include "demo_state.h"
#include "plimko/platform.h"
#include "window/null/null_window.h"

namespace plimko::bench {
namespace {

void BM_compose_frame(benchmark::State& state) {
  if (!set_up_demo(3)) {
    state.SkipWithError("cannot load the default art or place the mouse");
    return;
  }
  for (auto _ : state) {
    compose_frame();
    benchmark::ClobberMemory();
  }
  state.SetLabel("probe " + number_text(demo.probeColour));
}
BENCHMARK(BM_compose_frame)->Name("compose_frame");

// The same picture with SDL surfaces: the backdrop and the keyed clip
// blitted, the six number boxes and the dot as filled rectangles.
void BM_compose_frame_sdl(benchmark::State& state) {
  if (!set_up_demo(3)) {
    state.SkipWithError("cannot load the default art");
    return;
  }
  const core::Sprite* sheet = core::sprite_at(SHEET);
  const core::Sprite* backdrop = core::sprite_at(BACKDROP);
  SDL_Surface* screen =
      SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* back = sdl_copy(backdrop->image);
  SDL_Surface* chars = sdl_copy(sheet->image);
  if (!screen || !back || !chars) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_SetColorKey(chars, SDL_TRUE | SDL_RLEACCEL, sheet->key);
  const SDL_Rect clip{sheet->clip_x, sheet->clip_y, sheet->clip_w, sheet->clip_h};
  // The boxes compose_frame's numbers occupy: x and character count.
  const SDL_Rect boxes[6] = {{10, 10, 8 * 3, 16},  {40, 10, 8 * 3, 16},  {70, 10, 8 * 8, 16},
                             {130, 10, 8 * 3, 16}, {160, 10, 8 * 3, 16}, {190, 10, 8 * 1, 16}};
  // The radius-2 disc as rows.
  const SDL_Rect disc[5] = {{kMouseX - 1, kMouseY - 2, 3, 1},
                            {kMouseX - 2, kMouseY - 1, 5, 1},
                            {kMouseX - 2, kMouseY, 5, 1},
                            {kMouseX - 2, kMouseY + 1, 5, 1},
                            {kMouseX - 1, kMouseY + 2, 3, 1}};
  const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
  const Uint32 cyan = SDL_MapRGB(screen->format, 0, 255, 255);
  int32_t probe = 0;
  for (auto _ : state) {
    SDL_Rect at{0, -200, 0, 0};
    SDL_BlitSurface(back, nullptr, screen, &at);
    at = SDL_Rect{kHeroX, kHeroY, 0, 0};
    SDL_Rect from = clip;
    SDL_BlitSurface(chars, &from, screen, &at);
    probe = static_cast<int32_t>(
        static_cast<const uint32_t*>(screen->pixels)[kMouseY * (screen->pitch / 4) + kMouseX]);
    for (const SDL_Rect& box : boxes) SDL_FillRect(screen, &box, white);
    for (const SDL_Rect& row : disc) SDL_FillRect(screen, &row, cyan);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(probe);
  SDL_FreeSurface(chars);
  SDL_FreeSurface(back);
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_compose_frame_sdl)->Name("compose_frame_sdl_surfaces");

// The character alone: one 23x47 frame clipped out of the 391-wide sheet,
// ours and SDL's RLE colour-key blit.
void BM_sheet_frame_ours(benchmark::State& state) {
  if (!set_up_demo(3)) {
    state.SkipWithError("cannot load the default art");
    return;
  }
  for (auto _ : state) {
    draw_sprite_keyed(SHEET, kHeroX, kHeroY);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_sheet_frame_ours)->Name("keyed_blit/ours/sheet_frame");

void BM_sheet_frame_sdl(benchmark::State& state) {
  if (!set_up_demo(3)) {
    state.SkipWithError("cannot load the default art");
    return;
  }
  const core::Sprite* sheet = core::sprite_at(SHEET);
  SDL_Surface* screen =
      SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* chars = sdl_copy(sheet->image);
  if (!screen || !chars) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_SetColorKey(chars, SDL_TRUE | SDL_RLEACCEL, sheet->key);
  const SDL_Rect clip{sheet->clip_x, sheet->clip_y, sheet->clip_w, sheet->clip_h};
  for (auto _ : state) {
    SDL_Rect at{kHeroX, kHeroY, 0, 0};
    SDL_Rect from = clip;
    SDL_BlitSurface(chars, &from, screen, &at);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(chars);
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_sheet_frame_sdl)->Name("keyed_blit/sdl_rle/sheet_frame");

// The floor: one 320x240x4 frame copied with memcpy.
void BM_memcpy_frame(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(kScreenWidth) * kScreenHeight * sizeof(uint32_t);
  std::vector<uint32_t> from(bytes / sizeof(uint32_t), 0x123456u), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(to.data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_memcpy_frame)->Name("memcpy_frame");

}  // namespace
}  // namespace plimko::bench
