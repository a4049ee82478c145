// The built-in 8x16 bitmap font: printable ASCII, one byte per row, the
// leftmost pixel in the top bit.
#pragma once

#include <cstdint>

namespace plimko::core {

inline constexpr int kFontWidth = 8;
inline constexpr int kFontHeight = 16;
inline constexpr int kFontFirst = 32;
inline constexpr int kFontLast = 126;

extern const uint8_t kFontGlyphs[kFontLast - kFontFirst + 1][kFontHeight];

// For each glyph row byte, eight masks, one per pixel from the left: all ones
// where the bit is set. Lets a text row be drawn without a branch per pixel.
inline constexpr auto kGlyphRowMasks = [] {
  struct Table {
    uint32_t rows[256][kFontWidth];
    constexpr const uint32_t* operator[](int bits) const { return rows[bits]; }
  } table{};
  for (int bits = 0; bits < 256; ++bits)
    for (int c = 0; c < kFontWidth; ++c) table.rows[bits][c] = (bits & (0x80 >> c)) ? ~0u : 0u;
  return table;
}();

// The rows of a character's glyph, or nullptr for a character outside
// printable ASCII (drawn as an empty cell).
inline const uint8_t* glyph_rows(unsigned char c) {
  if (c < kFontFirst || c > kFontLast) return nullptr;
  return kFontGlyphs[c - kFontFirst];
}

}  // namespace plimko::core
