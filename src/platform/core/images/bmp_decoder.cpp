// BMP: the Windows and OS/2 variants image tools still write. Palette images
// of 1, 2, 4 and 8 bits (raw or RLE), 16 and 32 bits with channel masks, and
// 24 bits. Embedded JPEG/PNG, OS/2 Huffman and RLE24, and 64-bit are refused.
#include <algorithm>
#include <array>
#include <bit>

#include "core/images/decoders.h"

namespace plimko {
namespace {

constexpr size_t kFileHeaderSize = 14;

enum Compression : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitfields = 3,  // OS/2 v2 headers use this number for Huffman 1D
  kAlphaBitfields = 6,
};

uint32_t read_u16(const uint8_t* p) {
  return p[0] | (uint32_t{p[1]} << 8);
}
uint32_t read_u32(const uint8_t* p) {
  return read_u16(p) | (read_u16(p + 2) << 16);
}

// One colour channel of a 16- or 32-bit pixel, scaled to 8 bits with rounding
// whatever the width of its mask. A zero mask reads as 0.
class Channel {
 public:
  explicit Channel(uint32_t mask)
      : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), max_(mask >> shift_) {}

  uint32_t to8(uint32_t pixel) const {
    if (max_ == 0) return 0;
    const uint64_t v = (pixel & mask_) >> shift_;  // never above max_, even for gappy masks
    return static_cast<uint32_t>((v * 255 + max_ / 2) / max_);
  }

 private:
  uint32_t mask_;
  int shift_;
  uint64_t max_;
};

struct Layout {
  long long width = 0;
  long long height = 0;
  bool top_down = false;
  int bpp = 0;
  uint32_t compression = kRgb;
  std::array<uint32_t, 3> masks{};      // red, green, blue; used for 16 and 32 bits
  std::array<uint32_t, 256> palette{};  // entries the file lacks stay black
  size_t pixel_offset = 0;              // may lie beyond the file: then no pixel data at all
};

bool bpp_allowed(int bpp, uint32_t compression, bool windows) {
  switch (compression) {
    case kRgb:
      return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    case kRle8:
      return bpp == 8;
    case kRle4:
      return bpp == 4;
    case kBitfields:
    case kAlphaBitfields:
      return windows && (bpp == 16 || bpp == 32);
    default:
      return false;
  }
}

// Reads everything before the pixel data. False when the file is not a BMP we
// take; nothing is allocated here beyond the fixed-size Layout.
bool parse_header(const uint8_t* data, size_t size, Layout* out) {
  if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return false;
  const size_t header_size = read_u32(data + 14);
  const bool core = header_size == 12;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
  const bool windows = header_size == 40 || header_size == 52 || header_size == 56 ||
                       header_size == 108 || header_size == 124;
  // OS/2 2.x headers may be cut anywhere from 16 to 64 bytes; missing fields are 0.
  const bool os2v2 = !windows && header_size >= 16 && header_size <= 64 && header_size % 4 == 0;
  if (!core && !windows && !os2v2) return false;
  if (size < kFileHeaderSize + header_size) return false;
  const uint8_t* h = data + kFileHeaderSize;

  Layout& l = *out;
  uint32_t planes = 0;
  uint32_t colours_used = 0;
  if (core) {
    l.width = read_u16(h + 4);
    l.height = read_u16(h + 6);
    planes = read_u16(h + 8);
    l.bpp = static_cast<int>(read_u16(h + 10));
  } else {
    if (windows) {
      l.width = static_cast<int32_t>(read_u32(h + 4));
      const long long height = static_cast<int32_t>(read_u32(h + 8));
      l.top_down = height < 0;
      l.height = l.top_down ? -height : height;  // long long, so INT_MIN is safe
    } else {
      l.width = read_u32(h + 4);  // OS/2 sizes are unsigned and never top-down
      l.height = read_u32(h + 8);
    }
    planes = read_u16(h + 12);
    l.bpp = static_cast<int>(read_u16(h + 14));
    if (header_size >= 20) l.compression = read_u32(h + 16);
    if (header_size >= 36) colours_used = read_u32(h + 32);
  }
  if (planes != 1 || !bpp_allowed(l.bpp, l.compression, windows)) return false;
  // RLE rows run bottom-up by construction; a top-down RLE file is malformed.
  if (l.top_down && (l.compression == kRle8 || l.compression == kRle4)) return false;

  size_t after_header = kFileHeaderSize + header_size;
  if (l.bpp == 16) l.masks = {0x7C00, 0x03E0, 0x001F};
  if (l.bpp == 32) l.masks = {0xFF0000, 0x00FF00, 0x0000FF};
  if (l.compression == kBitfields || l.compression == kAlphaBitfields) {
    const uint8_t* m = h + 40;
    if (header_size == 40) {
      // The masks follow a plain info header: red, green, blue (and alpha).
      const size_t mask_bytes = l.compression == kAlphaBitfields ? 16 : 12;
      if (size < after_header + mask_bytes) return false;
      after_header += mask_bytes;
    }
    l.masks = {read_u32(m), read_u32(m + 4), read_u32(m + 8)};
  }

  l.pixel_offset = read_u32(data + 10);
  if (l.pixel_offset < after_header) return false;  // pixels cannot overlap the header

  if (l.bpp <= 8) {
    const size_t entry_size = core ? 3 : 4;
    size_t count = size_t{1} << l.bpp;
    if (colours_used != 0 && colours_used < count) count = colours_used;
    // The palette sits between the header and the pixels. OS/2 1.x has no
    // colour count, so a short palette shows only here.
    const size_t in_file = after_header < size ? (size - after_header) / entry_size : 0;
    count = std::min({count, (l.pixel_offset - after_header) / entry_size, in_file});
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = data + after_header + i * entry_size;
      l.palette[i] = pack_rgb(e[2], e[1], e[0]);
    }
  }
  return true;
}

void decode_rows(const uint8_t* data, size_t size, const Layout& l, Surface* out) {
  if (l.pixel_offset >= size) return;
  const size_t width = static_cast<size_t>(l.width);
  const size_t bpp = static_cast<size_t>(l.bpp);
  const size_t stride = (width * bpp + 31) / 32 * 4;  // rows pad to 4 bytes
  const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);
  const uint32_t index_mask = bpp <= 8 ? (1u << bpp) - 1 : 0;
  for (size_t file_row = 0; file_row < static_cast<size_t>(l.height); ++file_row) {
    // Sides are at most 16384, so file_row * stride cannot overflow.
    if (file_row * stride >= size - l.pixel_offset) return;
    const size_t start = l.pixel_offset + file_row * stride;
    const uint8_t* src = data + start;
    // A row cut short by the end of the file keeps the pixels it has whole.
    const size_t pixels = std::min(width, std::min(stride, size - start) * 8 / bpp);
    const int y = l.top_down ? static_cast<int>(file_row)
                             : static_cast<int>(l.height - 1 - static_cast<long long>(file_row));
    uint32_t* dst = out->row(y);
    for (size_t x = 0; x < pixels; ++x) {
      switch (l.bpp) {
        case 1:
        case 2:
        case 4:
        case 8: {
          const size_t bit = x * bpp;
          const int shift = static_cast<int>(8 - bpp - bit % 8);
          dst[x] = l.palette[(src[bit / 8] >> shift) & index_mask];
          break;
        }
        case 16: {
          const uint32_t p = read_u16(src + x * 2);
          dst[x] = pack_rgb(red.to8(p), green.to8(p), blue.to8(p));
          break;
        }
        case 24: {
          const uint8_t* p = src + x * 3;
          dst[x] = pack_rgb(p[2], p[1], p[0]);
          break;
        }
        case 32: {
          const uint32_t p = read_u32(src + x * 4);
          dst[x] = pack_rgb(red.to8(p), green.to8(p), blue.to8(p));
          break;
        }
      }
    }
  }
}

// RLE8 and RLE4. Runs past the right edge are clipped; whatever the stream
// never reaches stays black.
void decode_rle(const uint8_t* data, size_t size, const Layout& l, Surface* out) {
  const bool four = l.compression == kRle4;
  long long x = 0;
  long long y = 0;  // counted from the bottom row up
  auto put = [&](uint32_t index) {
    if (x < l.width && y < l.height)
      out->row(static_cast<int>(l.height - 1 - y))[x] = l.palette[index];
    ++x;
  };
  size_t pos = l.pixel_offset;
  while (y < l.height && pos < size && size - pos >= 2) {
    const uint32_t count = data[pos];
    const uint32_t value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      for (uint32_t i = 0; i < count; ++i)
        put(four ? (i % 2 == 0 ? value >> 4 : value & 0xF) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2:  // delta: move right and up
        if (size - pos < 2) return;
        x += data[pos];
        y += data[pos + 1];
        pos += 2;
        break;
      default: {  // absolute run of `value` pixels, padded to a 16-bit boundary
        const size_t bytes = four ? (value + 1) / 2 : value;
        for (uint32_t i = 0; i < value; ++i) {
          const size_t at = pos + (four ? i / 2 : i);
          if (at >= size) return;
          put(four ? (i % 2 == 0 ? data[at] >> 4 : data[at] & 0xF) : data[at]);
        }
        pos += bytes + bytes % 2;
        break;
      }
    }
  }
}

}  // namespace

// "BM" at offset 0 and zero in the two reserved 16-bit words at 6 and 8.
bool is_bmp(const uint8_t* data, size_t size) {
  return size >= 10 && data[0] == 'B' && data[1] == 'M' && data[6] == 0 && data[7] == 0 &&
         data[8] == 0 && data[9] == 0;
}

bool decode_bmp(const uint8_t* data, size_t size, Surface* out) {
  *out = Surface{};
  Layout layout;
  if (data == nullptr || !parse_header(data, size, &layout)) return false;
  if (!allocate_surface(layout.width, layout.height, out)) return false;
  if (layout.compression == kRle8 || layout.compression == kRle4)
    decode_rle(data, size, layout, out);
  else
    decode_rows(data, size, layout, out);
  return true;
}

}  // namespace plimko
