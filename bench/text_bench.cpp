// Text and the mouse dot on the back buffer, as compose_frame draws them.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "plimko/platform.h"

namespace plimko::bench {
namespace {

void BM_draw_text_8_digits(benchmark::State& state) {
  open_core();
  if (!begin_drawing(screen_target())) {
    state.SkipWithError("cannot draw on the back buffer");
    return;
  }
  // The colour under the mouse is the demo's widest number.
  const std::string text = number_text(16777215);
  for (auto _ : state) {
    draw_text(70, 10, text, 16777215);
    benchmark::ClobberMemory();
  }
  end_drawing();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_draw_text_8_digits)->Name("draw_text/8_digits");

void BM_fill_circle(benchmark::State& state) {
  open_core();
  if (!begin_drawing(screen_target())) {
    state.SkipWithError("cannot draw on the back buffer");
    return;
  }
  const int radius = static_cast<int>(state.range(0));
  for (auto _ : state) {
    fill_circle(160, 120, radius, make_colour(0, 255, 255));
    benchmark::ClobberMemory();
  }
  end_drawing();
}
BENCHMARK(BM_fill_circle)->Name("fill_circle")->ArgName("r")->Arg(2)->Arg(100);

}  // namespace
}  // namespace plimko::bench
