// Presenting in the browser: show() puts the changed rows on the canvas at
// once, then waits for the browser's animation frames until the one the
// next picture is due on (web_pacing.h: the n-th since this one on displays
// faster than the loop is meant for). The loop resumes inside that frame's
// callback, so the picture it composes next, with the input that came
// meanwhile, goes up in that same frame rather than one later.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "window/shared/reports.h"
#include "window/web/web_pacing.h"
#include "window/web/web_state.h"
#include "window/window.h"

namespace plimko::window {

namespace web {
namespace {

// A visible page has a frame every few milliseconds; a hidden one none, and
// the loop must then come back to find out that nothing is showing.
constexpr int kFrameTimeoutMs = 250;
// Frames waited for at open: enough intervals for a first estimate.
constexpr int kFramesMeasured = 8;
static_assert(kFramesMeasured > kIntervalsNeeded);

// clang-format off
// The timestamp of the next animation frame, or -1 when none came in time.
EM_ASYNC_JS(double, web_next_animation_frame, (int timeout_ms), {
  return await new Promise((resolve) => {
    let timer = 0;
    const frame = requestAnimationFrame((time) => {
      clearTimeout(timer);
      resolve(time);
    });
    timer = setTimeout(() => {
      cancelAnimationFrame(frame);
      resolve(-1);
    }, timeout_ms);
  });
});

// Rows [first, first + count) of the whole RGBA picture at `rgba`, width x
// height, onto the canvas. The ImageData over the program's memory is made
// once and kept while the picture stays where it is: a new one each frame
// is garbage for the browser to collect.
EM_JS(void, web_put_rows, (const uint32_t* rgba, int width, int height, int first, int count), {
  const canvas = webLayer.canvas;
  let image = webLayer.image;
  if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba ||
      image.width !== width || image.height !== height) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    image = webLayer.image = new ImageData(bytes, width, height);
  }
  canvas.getContext("2d").putImageData(image, 0, 0, 0, first, width, count);
});

// Tells the page that a picture is on the canvas (Module.onPicture).
EM_JS(void, web_tell_picture, (), {
  if (Module.onPicture) Module.onPicture();
});

// A canvas of another size, black, when the picture changed size unasked.
EM_JS(void, web_size_canvas, (int width, int height), {
  const canvas = webLayer.canvas;
  canvas.width = width;
  canvas.height = height;
  if (Module.onPictureSize) Module.onPictureSize(width, height);
});
// clang-format on

// 0x00RRGGBB to the bytes R, G, B, 255 in memory (WebAssembly is little
// endian).
uint32_t rgba(uint32_t pixel) {
  return 0xFF000000u | (pixel & 0xFFu) << 16 | (pixel & 0xFF00u) | (pixel >> 16 & 0xFFu);
}

}  // namespace

bool wait_for_frame(int timeout_ms) {
  const double now = web_next_animation_frame(timeout_ms);
  if (now < 0) {
    add_gap(&g_state.pacing);
    return false;
  }
  add_frame(&g_state.pacing, now);
  return true;
}

void measure_refresh() {
  g_state.pacing = Pacing{};
  for (int i = 0; i < kFramesMeasured; ++i)
    if (!wait_for_frame(kFrameTimeoutMs)) break;
  g_state.measured = true;
  g_state.period = frame_period(g_state.pacing);  // 60 Hz, until shown
}

}  // namespace web

using web::g_state;

bool restore_if_lost() {
  return g_state.open;  // a canvas keeps its pixels
}

bool needs_whole_picture() {
  return take(&g_state.picture_lost);
}

void show(const Surface& picture, std::span<const RowRun> changed) {
  if (!g_state.open || picture.empty()) return;
  if (picture.width != g_state.width || picture.height != g_state.height) {
    // The core hands every row over with a picture of a new size.
    g_state.width = picture.width;
    g_state.height = picture.height;
    web::web_size_canvas(picture.width, picture.height);
  }
  g_state.rgba.resize(static_cast<size_t>(picture.width) * picture.height);
  int top = picture.height, bottom = 0;  // the rows put on the canvas
  for (const RowRun& run : changed) {
    const int first = std::clamp(run.first, 0, picture.height);
    const int end = std::clamp(run.end, first, picture.height);
    if (first == end) continue;
    uint32_t* out = g_state.rgba.data() + static_cast<size_t>(picture.width) * first;
    for (int y = first; y < end; ++y)
      out = std::transform(picture.row(y), picture.row(y) + picture.width, out, web::rgba);
    top = std::min(top, first);
    bottom = std::max(bottom, end);
  }
  // One put for all of them: each costs the browser far more than the rows
  // in between do.
  if (top < bottom)
    web::web_put_rows(g_state.rgba.data(), picture.width, picture.height, top, bottom - top);
  web::picture_shown(&g_state.pacing);
  web::web_tell_picture();
  // At most n frames: the next picture is due by then, whatever the
  // timestamps.
  for (int i = 0; i < g_state.pacing.retraces; ++i) {
    if (!web::wait_for_frame(web::kFrameTimeoutMs)) break;
    if (web::picture_due(g_state.pacing)) break;
  }
}

}  // namespace plimko::window
