// Any bytes straight into the JPEG decoder, past the content sniffing, so the
// fuzzer spends its time on markers, tables and entropy-coded data.
#include <cstddef>
#include <cstdint>

#include "check_surface.h"
#include "core/images/decoders.h"
#include "memory_cap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plimko::Surface image;
  const bool ok = [&] {
    plimko::fuzz::MemoryCap cap;
    return plimko::decode_jpeg(data, size, &image);
  }();
  plimko::fuzz::check_decoded(ok, image);
  return 0;
}
