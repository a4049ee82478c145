// A program built against an installed plimko, as any user's would be: it
// sees only the public header. It runs one frame's worth of the library and
// exits 0 only when every answer is the expected one; 2 means the display
// could not be opened, 1 any other fault.
//   install_check <folder for a scratch image>
#include <plimko/platform.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Rgb {
  int red, green, blue;
};

// The picture drawn: 3x2, every pixel different, so a flipped or shifted
// copy shows.
constexpr int kWidth = 3, kHeight = 2;
constexpr Rgb kPicture[kHeight][kWidth] = {
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
    {{255, 255, 0}, {0, 255, 255}, {200, 100, 50}},
};

// A 24-bit BMP, rows stored bottom-up and padded to four bytes.
bool write_picture(const std::string& path) {
  const uint32_t stride = (kWidth * 3 + 3) & ~3u;
  const uint32_t data = stride * kHeight;
  std::string b = "BM";
  const auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  put(54 + data, 4);
  put(0, 4);
  put(54, 4);  // where the pixels start
  put(40, 4);  // header size
  put(kWidth, 4);
  put(kHeight, 4);
  put(1, 2);   // planes
  put(24, 2);  // bits per pixel
  put(0, 4);   // no compression
  put(data, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = kHeight - 1; y >= 0; --y) {
    for (const Rgb& p : kPicture[y]) {
      b.push_back(static_cast<char>(p.blue));
      b.push_back(static_cast<char>(p.green));
      b.push_back(static_cast<char>(p.red));
    }
    b.append(stride - kWidth * 3, '\0');
  }
  std::ofstream out(path, std::ios::binary);
  out << b;
  return static_cast<bool>(out.flush());
}

int failures = 0;

void expect(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "install_check: %s failed\n", what);
  ++failures;
}

void expect_pixel(int x, int y, int32_t want) {
  const int32_t got = plimko::read_pixel(x, y);
  if (got == want) return;
  std::fprintf(stderr, "install_check: pixel (%d, %d) is %06X, expected %06X\n", x, y,
               static_cast<unsigned>(got), static_cast<unsigned>(want));
  ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: install_check <scratch folder>\n");
    return 1;
  }
  const std::string picture = std::string(argv[1]) + "/picture.bmp";
  if (!write_picture(picture)) {
    std::fprintf(stderr, "install_check: cannot write %s\n", picture.c_str());
    return 1;
  }

  expect(plimko::start_bmp_decoder() == 1, "start_bmp_decoder");
  if (!plimko::start_sprites() || !plimko::open_display(64, 48, 32, "install check")) {
    std::fprintf(stderr, "install_check: cannot open the display: %s\n", plimko::display_error());
    plimko::close_display();
    plimko::release_images();
    return 2;
  }
  expect(plimko::start_mouse() == 1, "start_mouse");
  expect(plimko::start_keyboard() == 1, "start_keyboard");

  expect(plimko::load_sprite(0, picture.c_str()) == 1, "load_sprite");
  expect(plimko::sprite_width(0) == kWidth, "sprite_width");
  expect(plimko::sprite_height(0) == kHeight, "sprite_height");

  const int32_t backdrop = plimko::make_colour(10, 20, 30);
  const int left = 5, top = 7;
  expect(plimko::begin_drawing(plimko::screen_target()) == 1, "begin_drawing");
  expect(plimko::fill_rect(0, 0, 64, 48, backdrop) == 1, "fill_rect");
  expect(plimko::draw_sprite(0, left, top) == 1, "draw_sprite");
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb& p = kPicture[y][x];
      expect_pixel(left + x, top + y, plimko::make_colour(p.red, p.green, p.blue));
    }
  }
  expect_pixel(left + kWidth, top, backdrop);
  expect_pixel(left, top + kHeight, backdrop);
  expect_pixel(64, 0, -1);  // outside the screen
  plimko::end_drawing();

  expect(plimko::present_frame() == 1, "present_frame");
  expect(plimko::poll_mouse() == 1, "poll_mouse");
  expect(plimko::poll_keyboard() == 1, "poll_keyboard");
  expect(plimko::close_requested() == 0, "close_requested");

  plimko::release_keyboard();
  plimko::release_mouse();
  plimko::close_display();
  plimko::release_images();
  // Once closed, there is no screen left to draw on.
  expect(plimko::begin_drawing(plimko::screen_target()) == 0, "begin_drawing after close");

  if (failures == 0) std::printf("install_check: all as expected\n");
  return failures == 0 ? 0 : 1;
}
