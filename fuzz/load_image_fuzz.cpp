// Any bytes through the content sniffing and whichever decoder claims them,
// with the decoders enabled as the demo enables them.
#include <cstddef>
#include <cstdint>

#include "check_surface.h"
#include "core/core_state.h"
#include "memory_cap.h"
#include "plimko/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    plimko::start_bmp_decoder();
    plimko::enable_png_decoder();
    plimko::enable_jpeg_decoder();
    return true;
  }();
  (void)started;
  plimko::Surface image;
  const bool ok = [&] {
    plimko::fuzz::MemoryCap cap;
    return plimko::core::decode_image(data, size, &image);
  }();
  plimko::fuzz::check_decoded(ok, image);
  return 0;
}
