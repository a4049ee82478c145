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

// The rows of a character's glyph, or nullptr for a character outside
// printable ASCII (drawn as an empty cell).
inline const uint8_t* glyph_rows(unsigned char c) {
  if (c < kFontFirst || c > kFontLast) return nullptr;
  return kFontGlyphs[c - kFontFirst];
}

}  // namespace plimko::core
