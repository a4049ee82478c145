// PNG through libpng's row reader. libpng reports errors by longjmp, so every
// call into it happens inside read_header or read_rows, which hold no C++
// objects that need destroying; all state lives in the plain PngJob.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "core/images/decoders.h"

namespace plimko {

bool is_png(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size < 8) return false;
  for (int i = 0; i < 8; ++i)
    if (data[i] != kSignature[i]) return false;
  return true;
}

namespace {

// Ancillary chunks are skipped unread, so these only bound what is left:
// how many chunks libpng may keep and how large one chunk may be.
constexpr png_uint_32 kMaxCachedChunks = 64;
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// libpng reads image data in pieces of this size and decodes nothing from a
// piece the file cannot fill, so a truncated file loses at most this many
// bytes of compressed data before the cut. (libpng's default is 8 KiB.)
constexpr size_t kImageDataReadSize = 256;

struct PngJob {
  png_structp png;
  png_infop info;
  const uint8_t* data;
  size_t size;
  size_t pos;
  png_uint_32 width;
  png_uint_32 height;
  int passes;
  // Set just before the call that reads the very last row (see read_rows).
  bool last_row_call;
};

void read_bytes(png_structp png, png_bytep out, size_t count) {
  PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (count > job->size - job->pos) png_error(png, "file ends early");
  std::memcpy(out, job->data + job->pos, count);
  job->pos += count;
}

// Bad files are an expected input, so libpng must not print anything.
void on_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// Reads everything up to the image data and sets up the conversion to 8-bit
// RGB. False when libpng refuses the header or the size is outside our limits.
bool read_header(PngJob* job) {
  png_structp png = job->png;
  png_infop info = job->info;
  if (setjmp(png_jmpbuf(png))) return false;

  png_set_read_fn(png, job, read_bytes);
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_cache_max(png, kMaxCachedChunks);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_compression_buffer_size(png, kImageDataReadSize);  // on a reader: IDAT piece size
  // Only IHDR, PLTE, tRNS and IDAT matter for the pixels. Skipping the rest
  // means text, profile and gamma chunks are never inflated or held in memory,
  // and there is no gamma to apply.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, color_type = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
  size_t count = 0;
  if (!checked_pixel_count(width, height, &count)) return false;

  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (bit_depth == 16) png_set_scale_16(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // Alpha is never shown; a palette with tRNS expands to RGBA, so this also
  // covers that case and the palette colour stays as it is.
  png_set_strip_alpha(png);
  job->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 3 ||
      png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3)
    return false;
  job->width = width;
  job->height = height;
  return true;
}

void row_to_pixels(const uint8_t* rgb, int width, uint32_t* pixels) {
  for (int x = 0; x < width; ++x) pixels[x] = pack_rgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
}

// Decodes rows into `rgb` (one row, or the whole image for an interlaced
// file, whose later passes fill in pixels between those already decoded and
// so need the rows as they stand) until the image is done or libpng stops
// with an error. A row reaches `rgb` only once libpng has finished it, so a
// failure leaves finished rows and black elsewhere. Each finished row goes
// into `out` once: at once for a plain file, after the last pass (or the
// failure) for an interlaced one.
void read_rows(PngJob* job, Surface* out, uint8_t* rgb) {
  const bool interlaced = job->passes > 1;
  const size_t stride = static_cast<size_t>(out->width) * 3;
  const auto row_of = [&](int y) { return interlaced ? rgb + stride * y : rgb; };
  if (setjmp(png_jmpbuf(job->png))) {
    // libpng checks the end of the compressed stream and the IDAT CRC after
    // it has already written the last row. If that check fails, the row
    // itself is good: libpng had moved past it (row counter at the end, or
    // past the last interlace pass) before the error.
    if (!interlaced && job->last_row_call && png_get_current_row_number(job->png) >= job->height)
      row_to_pixels(rgb, out->width, out->row(out->height - 1));
    if (interlaced)
      for (int y = 0; y < out->height; ++y) row_to_pixels(row_of(y), out->width, out->row(y));
    return;
  }
  for (int pass = 0; pass < job->passes; ++pass) {
    for (int y = 0; y < out->height; ++y) {
      job->last_row_call = pass == job->passes - 1 && y == out->height - 1;
      png_read_row(job->png, row_of(y), nullptr);
      if (!interlaced) row_to_pixels(rgb, out->width, out->row(y));
    }
  }
  if (interlaced)
    for (int y = 0; y < out->height; ++y) row_to_pixels(row_of(y), out->width, out->row(y));
}

}  // namespace

bool decode_png(const uint8_t* data, size_t size, Surface* out) {
  *out = Surface{};
  if (data == nullptr || !is_png(data, size)) return false;

  PngJob job{};
  job.data = data;
  job.size = size;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (job.png == nullptr) return false;
  job.info = png_create_info_struct(job.png);
  if (job.info == nullptr) {
    png_destroy_read_struct(&job.png, nullptr, nullptr);
    return false;
  }

  bool ok = read_header(&job);
  // An interlaced image's rows, as large as three quarters of the surface,
  // go into pixel memory for the same reason the surface does.
  std::vector<uint8_t, CacheAligned<uint8_t>> rgb;
  if (ok) ok = allocate_surface(job.width, job.height, out);
  if (ok) {
    try {
      const size_t rows = job.passes > 1 ? static_cast<size_t>(job.height) : 1;
      rgb.resize(static_cast<size_t>(job.width) * 3 * rows);
    } catch (const std::bad_alloc&) {
      *out = Surface{};
      ok = false;
    }
  }
  if (ok) read_rows(&job, out, rgb.data());
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  return ok;
}

}  // namespace plimko
