// Golden frames: every picture of a few scripted runs of the demo, pinned to
// hashes captured once (tests/data/golden-frames.txt). The other picture
// tests compare two builds of today's code; these catch a change that alters
// every build's pictures alike. scripts/golden-frames writes the list anew,
// on purpose, and its diff names the runs and frames that changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo_fixture.h"

namespace plimko::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRight = 205, kLeft = 203, kUp = 200;  // scan codes

struct Held {
  int code, first, last;  // held during iterations first..last
};
struct Move {
  int at, dx, dy;  // before iteration at
};

enum class Art { Default, None, CutShort, Refused };

struct ScriptedRun {
  const char* name;
  Art art;
  int pictures;
  std::vector<Held> keys;
  std::vector<Move> moves;
};

// The hero stands at (147, 144), 23x47; the dot crosses it one way, then
// back.
std::vector<Move> sweep() {
  std::vector<Move> moves = {{1, 120, 150}};
  for (int i = 2; i < 42; ++i) moves.push_back({i, 2, 1});
  for (int i = 42; i < 62; ++i) moves.push_back({i, -4, 0});
  return moves;
}

const std::vector<ScriptedRun>& runs() {
  static const std::vector<ScriptedRun> all = {
      {"rest", Art::Default, 20, {}, {}},
      {"walk-right", Art::Default, 70, {{kRight, 2, 60}}, {}},
      {"walk-left", Art::Default, 70, {{kLeft, 2, 60}}, {}},
      {"in-place", Art::Default, 60, {{kUp, 2, 3}}, {}},
      {"jump", Art::Default, 70, {{kRight, 2, 3}, {kUp, 2, 3}}, {}},
      {"mouse-sweep", Art::Default, 64, {}, sweep()},
      {"no-art", Art::None, 30, {{kRight, 2, 20}}, {}},
      {"art-cut-short", Art::CutShort, 30, {{kRight, 2, 20}}, {}},
      {"art-refused", Art::Refused, 10, {}, {}},
  };
  return all;
}

fs::path source_root() {
  return fs::path(PLIMKO_TEST_DATA).parent_path().parent_path();
}

void lay_out_art(Art art) {
  const fs::path data = PLIMKO_TEST_DATA;
  const fs::path assets = source_root() / "assets";
  switch (art) {
    case Art::Default:
      fs::copy_file(assets / "plimko1.png", "plimko1.png");
      fs::copy_file(assets / "plimko pic.png", "plimko pic.png");
      break;
    case Art::None:
      break;
    case Art::CutShort:  // load, with the rows the data never reached black
      fs::copy_file(data / "bmpsuite/q/pal8rlecut.bmp", "plimko1.png");
      fs::copy_file(data / "bmpsuite/q/pal4rlecut.bmp", "plimko pic.png");
      break;
    case Art::Refused:  // no decoder takes them
      fs::copy_file(data / "bmpsuite/b/badbitcount.bmp", "plimko1.png");
      fs::copy_file(data / "pngsuite/png/xcrn0g04.png", "plimko pic.png");
      break;
  }
}

// 64-bit FNV-1a over each pixel's R, G and B, row by row.
std::string hash(const Surface& picture) {
  uint64_t h = 14695981039346656037ull;
  for (uint32_t p : picture.pixels)
    for (int shift : {16, 8, 0}) {
      h ^= (p >> shift) & 0xff;
      h *= 1099511628211ull;
    }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// One line per stretch of identical pictures: "RUN FIRST-LAST HASH".
std::vector<std::string> stretches(const std::string& run, const std::vector<std::string>& hashes) {
  std::vector<std::string> lines;
  for (size_t first = 0; first < hashes.size();) {
    size_t last = first;
    while (last + 1 < hashes.size() && hashes[last + 1] == hashes[first]) ++last;
    lines.push_back(run + ' ' + std::to_string(first) + '-' + std::to_string(last) + ' ' +
                    hashes[first]);
    first = last + 1;
  }
  return lines;
}

const fs::path kGoldenFile = fs::path(PLIMKO_TEST_DATA) / "golden-frames.txt";

std::map<std::string, std::vector<std::string>> read_golden() {
  std::map<std::string, std::vector<std::string>> golden;
  std::ifstream in(kGoldenFile);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    golden[line.substr(0, line.find(' '))].push_back(line);
  }
  return golden;
}

class GoldenFrames : public DemoTest {
 protected:
  std::vector<std::string> play(const ScriptedRun& run) {
    lay_out_art(run.art);
    EXPECT_TRUE(start_up()) << run.name;
    std::vector<std::string> hashes;
    for (int i = 0; i < run.pictures; ++i) {
      fake::window().keys.fill(false);
      for (const Held& h : run.keys)
        if (i >= h.first && i <= h.last) fake::window().keys[h.code] = true;
      for (const Move& m : run.moves)
        if (m.at == i) fake::move_mouse(m.dx, m.dy);
      const size_t before = fake::frames().presented.size();
      run_iteration();
      EXPECT_EQ(fake::frames().presented.size(), before + 1) << run.name << ", iteration " << i;
      hashes.push_back(hash(last_frame()));
    }
    return hashes;
  }
};

TEST_F(GoldenFrames, EveryPictureOfEachScriptedRunIsTheOneRecorded) {
  std::vector<std::string> all;
  std::map<std::string, std::vector<std::string>> now;
  for (const ScriptedRun& run : runs()) {
    TearDown();  // a fresh process and working directory for each run
    SetUp();
    now[run.name] = stretches(run.name, play(run));
    all.insert(all.end(), now[run.name].begin(), now[run.name].end());
  }

  if (const char* write = std::getenv("PLIMKO_WRITE_GOLDEN_FRAMES"); write && *write == '1') {
    std::ofstream out(kGoldenFile);
    out << "# Every picture of the scripted runs in tests/app/golden_frames_test.cpp:\n"
           "# RUN FIRST-LAST HASH, one line per stretch of identical pictures, the hash\n"
           "# 64-bit FNV-1a over R, G, B. Written by scripts/golden-frames.\n";
    for (const auto& line : all) out << line << '\n';
    ASSERT_TRUE(out.flush()) << "cannot write " << kGoldenFile;
    GTEST_SKIP() << "wrote " << kGoldenFile;
  }

  const auto golden = read_golden();
  ASSERT_FALSE(golden.empty()) << kGoldenFile << " is missing or empty";
  for (const ScriptedRun& run : runs()) {
    const auto found = golden.find(run.name);
    ASSERT_NE(found, golden.end()) << run.name << " is not in " << kGoldenFile;
    const auto& want = found->second;
    const auto& got = now[run.name];
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    EXPECT_TRUE(i == want.size() && i == got.size())
        << run.name << ": first difference, recorded \"" << (i < want.size() ? want[i] : "")
        << "\", now \"" << (i < got.size() ? got[i] : "") << "\"";
  }
  EXPECT_EQ(golden.size(), runs().size()) << kGoldenFile << " holds runs no test plays";
}

}  // namespace
}  // namespace plimko::testing
