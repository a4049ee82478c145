// The viewer following its file on the null window layer: saves are made in
// a temporary folder and the looks are driven by a clock of the test's own,
// so what each look finds is known.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "core/core_state.h"
#include "plimko/platform.h"
#include "temp_dir.h"
#include "viewer.h"
#include "window/null/null_window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kKey = 0xff00ff;  // the top-left pixel
constexpr uint32_t kRed = 0xc02020, kBlue = 0x2040c0, kGreen = 0x20a040;

// A sheet of one colour but for its top-left pixel, as BMP bytes.
std::vector<uint8_t> sheet_bytes(int width, int height, uint32_t colour) {
  return plimko::testing::bmp_bytes(width, height,
                                    [&](int x, int y) { return x || y ? colour : kKey; });
}

// A colour as the platform gives it back: red + 256 green + 65536 blue.
int32_t platform_colour(uint32_t rgb) {
  return plimko::make_colour(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xff),
                             static_cast<int>(rgb & 0xff));
}

class SheetFollow : public ::testing::Test {
 protected:
  void SetUp() override {
    plimko::core::reset();
    plimko::window::null::reset_null_window();
    dir_ = plimko::testing::make_temp_dir("plimko-sheet-follow-");
    path_ = (dir_ / "sheet.bmp").string();
  }
  void TearDown() override {
    if (started_) sheet::shut_down();
    plimko::core::reset();
    plimko::window::null::reset_null_window();
    fs::remove_all(dir_);
  }

  // Writes the file as an editor would, with a modification time of its own
  // so that a save of the same size is a change too.
  void save(const std::vector<uint8_t>& bytes) {
    {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    touch();
  }
  void touch() { fs::last_write_time(path_, base_time_ + std::chrono::seconds(++saves_)); }

  void start(int width, int height, uint32_t colour) {
    save(sheet_bytes(width, height, colour));
    ASSERT_TRUE(sheet::start_up(path_.c_str(), &viewer_));
    started_ = true;
    now_ = Clock::now();
  }

  // One look at the file, when one is due.
  void look() {
    ASSERT_TRUE(sheet::follow_file(&viewer_, now_));
    now_ += sheet::kCheckEvery;
  }

  // The colour the picture shows at the sheet's pixel (1, 1).
  int32_t shown() {
    sheet::compose(viewer_);
    int32_t colour = -1;
    if (plimko::begin_drawing(plimko::screen_target())) {
      colour = plimko::read_pixel(viewer_.sheet_x + 1, viewer_.sheet_y + 1);
      plimko::end_drawing();
    }
    return colour;
  }

  fs::path dir_;
  std::string path_;
  fs::file_time_type base_time_ = fs::file_time_type::clock::now();
  int saves_ = 0;
  sheet::Viewer viewer_;
  bool started_ = false;
  Clock::time_point now_;
};

TEST_F(SheetFollow, EachSaveShowsAfterTwoLooksAndTheRowStays) {
  start(391, 235, kRed);
  viewer_.row = 2;
  ASSERT_EQ(shown(), platform_colour(kRed));

  // Three saves in turn, so that both slots have held a sheet and been
  // loaded over.
  for (const uint32_t colour : {kBlue, kGreen, kRed}) {
    SCOPED_TRACE(colour);
    save(sheet_bytes(391, 235, colour));
    const uint32_t before = colour == kBlue ? kRed : colour == kGreen ? kBlue : kGreen;
    look();
    EXPECT_EQ(shown(), platform_colour(before)) << "loaded at the first look that saw the save";
    look();
    EXPECT_EQ(shown(), platform_colour(colour));
    EXPECT_EQ(viewer_.row, 2);
    EXPECT_EQ(sheet::header_text(viewer_), "sheet.bmp  391x235");
  }
}

TEST_F(SheetFollow, LooksOnlyEveryCheckPeriodHoweverOftenItIsCalled) {
  start(391, 235, kRed);
  look();  // the first look is due at once; it finds nothing new
  save(sheet_bytes(391, 235, kBlue));
  const Clock::time_point due = now_;
  // A loop at a few hundred frames a second: no look falls between.
  for (auto t = due - sheet::kCheckEvery; t < due; t += std::chrono::milliseconds(3))
    ASSERT_TRUE(sheet::follow_file(&viewer_, t));
  look();
  EXPECT_EQ(shown(), platform_colour(kRed));
  look();
  EXPECT_EQ(shown(), platform_colour(kBlue));
}

TEST_F(SheetFollow, AFileStillBeingWrittenIsNotLoadedUntilItStopsChanging) {
  start(391, 235, kRed);
  const std::vector<uint8_t> whole = sheet_bytes(391, 235, kBlue);
  // Caught at a third, at two thirds, and whole: its header is complete
  // from the start, so a load of the part written would show black rows.
  for (const size_t part : {whole.size() / 3, 2 * whole.size() / 3, whole.size()}) {
    save(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(part)));
    look();
    EXPECT_EQ(shown(), platform_colour(kRed)) << "loaded while " << part << " bytes long";
    EXPECT_EQ(viewer_.reload_error, "");
  }
  look();
  EXPECT_EQ(shown(), platform_colour(kBlue));
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A save the viewer cannot show, and what the header line says of it.
struct BadSave {
  const char* name;
  void (*make)(const std::string& path);
  const char* reason;
};

void PrintTo(const BadSave& c, std::ostream* os) {
  *os << c.name;
}

class SheetFollowBadSave : public SheetFollow, public ::testing::WithParamInterface<BadSave> {};

TEST_P(SheetFollowBadSave, KeepsTheLastPictureSaysWhyAndTakesTheNextGoodSave) {
  start(391, 235, kRed);
  GetParam().make(path_);
  look();
  look();
  EXPECT_EQ(shown(), platform_colour(kRed));
  EXPECT_EQ(viewer_.sheet_width, 391);
  EXPECT_EQ(sheet::header_text(viewer_),
            std::string("sheet.bmp: not reloaded: ") + GetParam().reason);
  // Told once, kept while the file stays as it is.
  look();
  look();
  EXPECT_EQ(shown(), platform_colour(kRed));
  EXPECT_EQ(sheet::header_text(viewer_),
            std::string("sheet.bmp: not reloaded: ") + GetParam().reason);

  // The next good save, of another size: the window is sized anew for it.
  fs::remove_all(path_);
  save(sheet_bytes(23 * 8, 47 * 6, kBlue));
  look();
  look();
  EXPECT_EQ(shown(), platform_colour(kBlue));
  EXPECT_EQ(sheet::header_text(viewer_), "sheet.bmp  184x282");
  EXPECT_EQ(plimko::window::null::null_window().opened.width, viewer_.picture_width);
  EXPECT_EQ(plimko::window::null::null_window().opened.height, viewer_.picture_height);
  EXPECT_EQ(viewer_.picture_height, viewer_.sheet_y + 282 + 1 + sheet::kMargin);
}

constexpr const char* kNotAnImage = "not a BMP, PNG or JPEG image";

INSTANTIATE_TEST_SUITE_P(
    SheetFollow, SheetFollowBadSave,
    ::testing::Values(
        BadSave{"Text", [](const std::string& p) { write_file(p, "not an image\n"); }, kNotAnImage},
        // The editor caught before it wrote the whole header, or any of it.
        BadSave{"CutInItsHeader",
                [](const std::string& p) {
                  const std::vector<uint8_t> whole = sheet_bytes(391, 235, kBlue);
                  write_file(p, std::string(whole.begin(), whole.begin() + 20));
                },
                kNotAnImage},
        BadSave{"Empty", [](const std::string& p) { write_file(p, ""); }, kNotAnImage},
        BadSave{"Removed", [](const std::string& p) { fs::remove(p); }, "missing"},
        BadSave{"ADirectory",
                [](const std::string& p) {
                  fs::remove(p);
                  fs::create_directory(p);
                },
                "not a file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
