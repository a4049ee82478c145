// What the program should show for the tests' own images, and ways to read
// its screen: the picture inside the letterbox, the number boxes, the dot.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;
constexpr int kHeroX = 147;
constexpr int kHeroY = 144;
constexpr int kNumberY = 10;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
// heroX, heroY, colour under the mouse, mouseX, mouseY, animation frame.
constexpr std::array<int, 6> kNumberX = {10, 40, 70, 130, 160, 190};

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kCyan = 0x00ffff;
constexpr uint32_t kKey = 0xff00ff;          // the sheet's top-left pixel
constexpr uint32_t kOutsideClip = 0xffa000;  // sheet pixels beyond the rest pose

// 320x440; every pixel a colour of its own that is never black, white, cyan,
// the key or kOutsideClip.
Image test_background();
// 391x235: the rest pose in (0,0)-(22,46) with key-coloured holes and black
// pixels, kOutsideClip everywhere else.
Image test_sheet();
// The picture before the numbers and the dot: the background at (0,-200), the
// rest pose keyed at the character's start position. Either may be missing.
Image scene_picture(const Image* background, const Image* sheet);
// R + 256G + 65536B, as the program prints it.
uint32_t colour_value(uint32_t colour);

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool overlaps(const Box& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
};
// The 5x5 square the dot may touch.
Box dot_square(int mouse_x, int mouse_y);
// The boxes of the six numbers showing these texts.
std::array<Box, 6> number_boxes(const std::array<std::string, 6>& texts);

struct Placement {
  int scale = 1, left = 0, top = 0;
};
// Largest whole-number scale that fits, centred.
Placement placement_on(int screen_width, int screen_height);
// Reads the 320x240 picture off the screen. Problems (letterbox not black, a
// block not uniform) are returned as text; empty means none.
std::string extract_picture(const Image& screen, Image& picture);

// "" when equal outside the ignored pixels, else a count and examples.
std::string differences(const Image& actual, const Image& expected,
                        const std::function<bool(int, int)>& ignore);
// "" when the dot's certain pixels are cyan and its square's corners are not.
std::string dot_problems(const Image& picture, const Image& scene, int mouse_x, int mouse_y);

// One 8x16 character cell: true where white.
using Cell = std::array<bool, kCellWidth * kCellHeight>;
// A cell drawn white on black (some white, nothing but black and white).
std::optional<Cell> cell_at(const Image& picture, int x, int y);
// The run of character cells starting at (x, kNumberY).
std::vector<Cell> cells_from(const Image& picture, int x);

// Digit shapes learnt from numbers whose values are known.
class Digits {
 public:
  // Records the shapes at x as showing text; a complaint if they don't fit.
  std::string learn(const Image& picture, int x, const std::string& text);
  // The digits at x; '?' for a shape not learnt yet.
  std::string read(const Image& picture, int x) const;
  size_t known() const { return glyphs_.size(); }
  // A complaint if two digits look the same.
  std::string ambiguities() const;

 private:
  std::map<char, Cell> glyphs_;
};

}  // namespace e2e
