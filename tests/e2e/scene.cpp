/*
 * Builds the images the tests feed to the program, works out the picture it should show for them,
 * and turns screenshots back into that picture for comparison. The test background and sheet go
 * through scene_picture to give the expected picture; a screenshot goes through extract_picture,
 * which undoes the scaling and letterbox that placement_on computes. The results meet in
 * differences and dot_problems, which describe mismatches as text, empty for none. Numbers are
 * read separately: Digits must learn shapes from known texts before read can name them.
 */
#include "scene.h"

#include <algorithm>
#include <sstream>

namespace e2e {

namespace {

// The picture's 240 rows come from background rows 200 to 439, so a background needs at least 440
// rows.
constexpr int kBackdropTop = 200;  // background row on the picture's first row
constexpr int kRestWidth = 23;
constexpr int kRestHeight = 47;

// Blue stays clear of 0x00 and 0xff, the blue of every reserved colour, so no pixel can be taken
// for one. Example: (300, 210) gives red 0x2c, green 0xd2, blue 0x50.
uint32_t background_colour(int x, int y) {
  // Low bits of x and y in red and green, the high bits in blue (0x40..0x70).
  return rgb(x & 0xff, y & 0xff, 0x40 + 0x10 * (x >> 8) + 0x20 * (y >> 8));
}

// Column 0 includes (0, 0), the pixel scene_picture takes the key from.
bool in_rest_pose_hole(int x, int y) {
  return x == 0 || (x >= 10 && x <= 12 && y >= 20 && y <= 22);
}

// Black here is opaque: it must cover the background, unlike the key.
bool in_rest_pose_black(int x, int y) {
  return (x >= 5 && x <= 7 && y >= 5 && y <= 7) || (x == kRestWidth - 1 && y == kRestHeight - 1);
}

}  // namespace

Image test_background() {
  Image image(kPictureWidth, 440);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.at(x, y) = background_colour(x, y);
  return image;
}

Image test_sheet() {
  Image image(391, 235, kOutsideClip);
  for (int y = 0; y < kRestHeight; ++y)
    for (int x = 0; x < kRestWidth; ++x) {
      // For instance (1, 0) reads as 9441409 through colour_value.
      uint32_t colour = rgb(0x80 + x, 0x10 + y, 0x90);  // values stay 7 digits long
      if (in_rest_pose_hole(x, y)) colour = kKey;
      if (in_rest_pose_black(x, y)) colour = kBlack;
      image.at(x, y) = colour;
    }
  return image;
}

// A null image is skipped, leaving black or the bare background. The sheet goes second because it
// must overlay the background.
Image scene_picture(const Image* background, const Image* sheet) {
  Image picture(kPictureWidth, kPictureHeight, kBlack);
  if (background)
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x)
        picture.at(x, y) = background->at(x, y + kBackdropTop);
  if (sheet) {
    const uint32_t key = sheet->at(0, 0);
    for (int y = 0; y < kRestHeight; ++y)
      for (int x = 0; x < kRestWidth; ++x)
        if (sheet->at(x, y) != key) picture.at(kHeroX + x, kHeroY + y) = sheet->at(x, y);
  }
  return picture;
}

uint32_t colour_value(uint32_t colour) {
  return ((colour >> 16) & 0xff) + 256 * ((colour >> 8) & 0xff) + 65536 * (colour & 0xff);
}

// Near an edge the box reaches outside the picture: the mouse at (0, 0) gives columns and rows -2
// to 2.
Box dot_square(int mouse_x, int mouse_y) {
  return Box{mouse_x - 2, mouse_y - 2, 5, 5};
}

std::array<Box, 6> number_boxes(const std::array<std::string, 6>& texts) {
  std::array<Box, 6> boxes;
  for (size_t i = 0; i < texts.size(); ++i)
    boxes[i] =
        Box{kNumberX[i], kNumberY, kCellWidth * static_cast<int>(texts[i].size()), kCellHeight};
  return boxes;
}

Placement placement_on(int screen_width, int screen_height) {
  Placement p;
  // 700x500 gives min(2, 2) = 2, with margins 30 and 10. On a screen below 320x240 the scale stays
  // 1 and a margin turns negative, so extract_picture needs a screen at least that big.
  p.scale = std::max(1, std::min(screen_width / kPictureWidth, screen_height / kPictureHeight));
  p.left = (screen_width - kPictureWidth * p.scale) / 2;
  p.top = (screen_height - kPictureHeight * p.scale) / 2;
  return p;
}

// The picture is filled in even when problems are reported, each pixel taken from the top-left of
// its block.
std::string extract_picture(const Image& screen, Image& picture) {
  const Placement p = placement_on(screen.width, screen.height);
  picture = Image(kPictureWidth, kPictureHeight);
  const Box shown{p.left, p.top, kPictureWidth * p.scale, kPictureHeight * p.scale};
  // Both counters double as first-time flags: only the first offender is described, the rest are
  // just counted.
  long lit_outside = 0, mixed_blocks = 0;
  std::ostringstream problems;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (!shown.contains(x, y) && screen.at(x, y) != kBlack && lit_outside++ == 0)
        problems << "outside the picture (" << x << "," << y << ") is "
                 << colour_name(screen.at(x, y)) << "; ";
  for (int py = 0; py < kPictureHeight; ++py)
    for (int px = 0; px < kPictureWidth; ++px) {
      const int sx = p.left + px * p.scale, sy = p.top + py * p.scale;
      const uint32_t colour = screen.at(sx, sy);
      picture.at(px, py) = colour;
      bool uniform = true;
      for (int dy = 0; dy < p.scale; ++dy)
        for (int dx = 0; dx < p.scale; ++dx)
          uniform = uniform && screen.at(sx + dx, sy + dy) == colour;
      if (!uniform && mixed_blocks++ == 0)
        problems << "the " << p.scale << "x" << p.scale << " block of picture pixel (" << px << ","
                 << py << ") is not one colour; ";
    }
  if (lit_outside) problems << lit_outside << " lit pixels outside the picture; ";
  if (mixed_blocks) problems << mixed_blocks << " blocks of mixed colours; ";
  return problems.str();
}

// Walks the expected image's size without comparing sizes, so actual must be at least as large.
std::string differences(const Image& actual, const Image& expected,
                        const std::function<bool(int, int)>& ignore) {
  long count = 0;
  std::ostringstream examples;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      if (ignore(x, y) || actual.at(x, y) == expected.at(x, y)) continue;
      if (count++ < 5)
        examples << " (" << x << "," << y << ") is " << colour_name(actual.at(x, y)) << " not "
                 << colour_name(expected.at(x, y)) << ";";
    }
  if (!count) return "";
  return std::to_string(count) + " pixels differ, e.g." + examples.str();
}

std::string dot_problems(const Image& picture, const Image& scene, int mouse_x, int mouse_y) {
  std::ostringstream problems;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int x = mouse_x + dx, y = mouse_y + dy;
      if (!picture.contains(x, y)) continue;
      const uint32_t got = picture.at(x, y);
      // Squared distance avoids roots: up to 2 is the inner 3x3, 4 the tips, 8 the corners. The
      // eight pixels at 5 are not checked either.
      const int d2 = dx * dx + dy * dy;
      // Within distance 1.5 the disc is certain, the corners are certainly
      // outside; the four tips at distance 2 may go either way.
      if (d2 <= 2 && got != kCyan)
        problems << "(" << x << "," << y << ") is " << colour_name(got) << " not cyan; ";
      if (d2 == 8 && got == kCyan && scene.at(x, y) != kCyan)
        problems << "corner (" << x << "," << y << ") is cyan; ";
    }
  return problems.str();
}

// An all-black cell gives nullopt just like a foreign colour or the picture's edge, which is how
// cells_from finds a number's end.
std::optional<Cell> cell_at(const Image& picture, int x, int y) {
  Cell cell{};
  bool any_white = false;
  for (int dy = 0; dy < kCellHeight; ++dy)
    for (int dx = 0; dx < kCellWidth; ++dx) {
      if (!picture.contains(x + dx, y + dy)) return std::nullopt;
      const uint32_t colour = picture.at(x + dx, y + dy);
      if (colour != kBlack && colour != kWhite) return std::nullopt;
      cell[dy * kCellWidth + dx] = colour == kWhite;
      any_white = any_white || colour == kWhite;
    }
  if (!any_white) return std::nullopt;
  return cell;
}

std::vector<Cell> cells_from(const Image& picture, int x) {
  // A number ends at the first blank cell, or where the next one starts; only
  // the colour under the mouse may run on into the mouse position.
  int end = picture.width;
  // From x = 10 the limit is 40, so at most three cells fit, at 10, 18 and 26. The colour at 70
  // has room for seven before 130; an eighth would cross it.
  if (x != kNumberX[2])
    for (int next : kNumberX)
      if (next > x) end = std::min(end, next);
  std::vector<Cell> cells;
  for (; x + kCellWidth <= end; x += kCellWidth) {
    const auto cell = cell_at(picture, x, kNumberY);
    if (!cell) return cells;
    cells.push_back(*cell);
  }
  return cells;
}

// A wrong cell count teaches nothing, but a shape mismatch keeps the characters learnt before it.
std::string Digits::learn(const Image& picture, int x, const std::string& text) {
  const std::vector<Cell> cells = cells_from(picture, x);
  if (cells.size() != text.size())
    return "at x=" + std::to_string(x) + " " + std::to_string(cells.size()) +
           " character cells for \"" + text + "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    // emplace never overwrites, so the first shape seen for a character remains the reference.
    const auto [it, added] = glyphs_.emplace(text[i], cells[i]);
    if (!added && it->second != cells[i])
      return "at x=" + std::to_string(x) + " the '" + text[i] + "' of \"" + text +
             "\" looks unlike an earlier '" + text[i] + "'";
  }
  return "";
}

std::string Digits::read(const Image& picture, int x) const {
  std::string text;
  for (const Cell& cell : cells_from(picture, x)) {
    char c = '?';
    // If two characters share a shape the later one in map order wins, so a reading is only unique
    // when ambiguities returns nothing.
    for (const auto& [digit, shape] : glyphs_)
      if (shape == cell) c = digit;
    text += c;
  }
  return text;
}

std::string Digits::ambiguities() const {
  std::string problems;
  // Starting b just after a compares each pair once and never a glyph with itself.
  for (auto a = glyphs_.begin(); a != glyphs_.end(); ++a)
    for (auto b = std::next(a); b != glyphs_.end(); ++b)
      if (a->second == b->second)
        problems += std::string("'") + a->first + "' and '" + b->first + "' look the same; ";
  return problems;
}

}  // namespace e2e
