// The demo on the null window layer, driven by a script of held keys and
// mouse motion: what the browser tests compare the web build's pictures
// with. Prints one line per picture shown, "INDEX HASH", the hash being
// 32-bit FNV-1a over the picture's R, G, B bytes row by row (the browser
// side hashes a canvas the same way), and writes chosen pictures as PPM.
//
//   native_frames DIR PICTURES [ITEM...]
//     DIR                 the working directory the demo starts in (its images)
//     PICTURES            how many loop iterations to run, one picture each
//     key:CODE:FIRST-LAST the key with that scan code held during iterations
//                         FIRST to LAST (counted from 0)
//     move:AT:DX,DY       mouse motion, in picture pixels, before iteration AT
//     ppm:AT:PATH         writes picture AT (or "last") to PATH
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "demo_state.h"
#include "window/null/null_window.h"
#include "window/shared/reports.h"

namespace {

struct Held {
  int code, first, last;
};
struct Move {
  int at, dx, dy;
};
struct Dump {
  int at;  // -1: the last
  std::string path;
};

struct Script {
  std::vector<Held> keys;
  std::vector<Move> moves;
  std::vector<Dump> dumps;
};

std::vector<uint32_t> g_picture;  // the last picture shown, 0x00RRGGBB
int g_width = 0, g_height = 0;
int g_shown = 0;

uint32_t fnv1a(const std::vector<uint32_t>& pixels) {
  uint32_t h = 2166136261u;
  for (uint32_t p : pixels)
    for (int shift : {16, 8, 0}) {
      h ^= (p >> shift) & 0xff;
      h *= 16777619u;
    }
  return h;
}

void on_show(const plimko::Surface& picture) {
  g_width = picture.width;
  g_height = picture.height;
  g_picture.assign(picture.pixels.begin(), picture.pixels.end());
  char hash[9];
  std::snprintf(hash, sizeof hash, "%08x", fnv1a(g_picture));
  std::cout << g_shown++ << ' ' << hash << '\n';
}

bool write_ppm(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", g_width, g_height);
  std::vector<unsigned char> bytes;
  bytes.reserve(g_picture.size() * 3);
  for (uint32_t p : g_picture)
    for (int shift : {16, 8, 0}) bytes.push_back(static_cast<unsigned char>(p >> shift));
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::optional<int> whole_number(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// Splits "a<sep>b" at the first sep; nullopt when there is none.
std::optional<std::pair<std::string, std::string>> split(const std::string& text, char sep) {
  const size_t at = text.find(sep);
  if (at == std::string::npos) return std::nullopt;
  return std::pair{text.substr(0, at), text.substr(at + 1)};
}

bool parse_item(const std::string& item, Script& script) {
  const auto kind = split(item, ':');
  if (!kind) return false;
  const auto rest = split(kind->second, ':');
  if (!rest) return false;
  if (kind->first == "key") {
    const auto code = whole_number(rest->first);
    const auto range = split(rest->second, '-');
    if (!code || *code < 0 || *code > 255 || !range) return false;
    const auto first = whole_number(range->first), last = whole_number(range->second);
    if (!first || !last || *first < 0 || *last < *first) return false;
    script.keys.push_back({*code, *first, *last});
    return true;
  }
  if (kind->first == "move") {
    const auto at = whole_number(rest->first);
    const auto xy = split(rest->second, ',');
    if (!at || *at < 0 || !xy) return false;
    const auto dx = whole_number(xy->first), dy = whole_number(xy->second);
    if (!dx || !dy) return false;
    script.moves.push_back({*at, *dx, *dy});
    return true;
  }
  if (kind->first == "ppm") {
    const auto at = rest->first == "last" ? std::optional<int>(-1) : whole_number(rest->first);
    if (!at || *at < -1 || rest->second.empty()) return false;
    script.dumps.push_back({*at, rest->second});
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage =
      "usage: native_frames DIR PICTURES [key:CODE:FIRST-LAST | move:AT:DX,DY | ppm:AT:PATH]...\n";
  if (argc < 3) {
    std::cerr << usage;
    return 2;
  }
  const auto pictures = whole_number(argv[2]);
  Script script;
  bool ok = pictures && *pictures > 0;
  for (int i = 3; ok && i < argc; ++i)
    if (!parse_item(argv[i], script)) {
      std::cerr << "native_frames: cannot read \"" << argv[i] << "\"\n";
      ok = false;
    }
  if (!ok) {
    std::cerr << usage;
    return 2;
  }
  std::error_code error;
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::cerr << "native_frames: cannot enter " << argv[1] << ": " << error.message() << '\n';
    return 1;
  }

  auto& window = plimko::window::null::null_window();
  window.on_show = on_show;
  if (!plimko::start_up()) return 1;
  for (int i = 0; i < *pictures; ++i) {
    window.keys.fill(false);
    for (const Held& h : script.keys)
      if (i >= h.first && i <= h.last) window.keys[h.code] = true;
    for (const Move& m : script.moves)
      if (m.at == i) plimko::window::add_motion(&window.mouse, m.dx, m.dy);
    const int before = g_shown;
    plimko::run_iteration();
    if (g_shown != before + 1) {
      std::cerr << "native_frames: iteration " << i << " showed " << g_shown - before
                << " pictures\n";
      return 1;
    }
    for (const Dump& d : script.dumps)
      if ((d.at == i || (d.at == -1 && i == *pictures - 1)) && !write_ppm(d.path)) {
        std::cerr << "native_frames: cannot write " << d.path << '\n';
        return 1;
      }
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
