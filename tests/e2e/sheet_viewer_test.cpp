// plimko-sheet on Xvfb: its window read back from screenshots and driven with
// xdotool. The test sheet gives every frame a colour of its own with a hole
// of the key colour in it, so a screenshot tells where the sheet is, at what
// scale, what covers the key colour and which frame the preview plays.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "compositor.h"
#include "harness.h"
#include "program_on_x.h"

namespace e2e {
namespace {

constexpr int kFrameWidth = 23;
constexpr int kFrameHeight = 47;
constexpr int kSheetWidth = 17 * kFrameWidth;
constexpr int kSheetHeight = 5 * kFrameHeight;
// Big enough for the viewer's window at twice its picture size.
constexpr int kScreenWidth = 1240;
constexpr int kScreenHeight = 640;

struct SheetRow {
  int top, frames;
  bool backwards;
};
constexpr SheetRow kRows[] = {{0, 17, false}, {94, 8, false}, {141, 8, true}, {188, 16, false}};
constexpr int kRowCount = 4;

constexpr uint32_t kKeyColour = 0xff00ff;
// A block of every frame, in frame coordinates, left in the key colour.
constexpr int kHoleX = 8, kHoleY = 12, kHoleWidth = 8, kHoleHeight = 16;
// Marks a block of screen pixels that is not one colour.
constexpr uint32_t kMixed = 0x1000000;

constexpr uint32_t frame_colour(int row, int frame) {
  return rgb(0x10 + 8 * frame, 0x20 + 0x40 * row, 0xc0);
}

// The (row, frame) a colour belongs to, if it is a frame's colour.
std::optional<std::pair<int, int>> frame_of(uint32_t colour) {
  const int r = static_cast<int>(colour >> 16), g = static_cast<int>((colour >> 8) & 0xff);
  if ((colour & 0xff) != 0xc0 || (g - 0x20) % 0x40 != 0 || (r - 0x10) % 8 != 0) return {};
  const int row = (g - 0x20) / 0x40, frame = (r - 0x10) / 8;
  if (row < 0 || row >= kRowCount || frame < 0 || frame >= kRows[row].frames) return {};
  return std::pair{row, frame};
}

bool in_hole(int x, int y) {
  const int fx = x % kFrameWidth, fy = y % kFrameHeight;
  return fx >= kHoleX && fx < kHoleX + kHoleWidth && fy >= kHoleY && fy < kHoleY + kHoleHeight;
}

// The key colour wherever there is no frame (the unused band, the rows' ends,
// the top-left pixel) and in each frame's hole.
Image test_sheet() {
  Image sheet(kSheetWidth, kSheetHeight, kKeyColour);
  for (int r = 0; r < kRowCount; ++r)
    for (int k = 0; k < kRows[r].frames; ++k)
      for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
          if (!in_hole(x, y) && (x || y || r || k))
            sheet.at(k * kFrameWidth + x, kRows[r].top + y) = frame_colour(r, k);
  return sheet;
}

// The test sheet saved again with its first row ("in place") in one other
// colour, holes and all, as when the artist has repainted it.
Image repainted_sheet() {
  Image sheet = test_sheet();
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kSheetWidth; ++x)
      if (sheet.at(x, y) != kKeyColour) sheet.at(x, y) = rgb(0x30, 0xa0, 0x40);
  return sheet;
}

// The sheet with `rows` more frame rows of the key colour below it.
Image with_rows_below(const Image& sheet, int rows) {
  Image taller(sheet.width, sheet.height + rows * kFrameHeight, kKeyColour);
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x) taller.at(x, y) = sheet.at(x, y);
  return taller;
}

bool on_grid(int x, int y) {
  return x % kFrameWidth == 0 || y % kFrameHeight == 0;
}

// Where the sheet's picture pixel (0, 0) lands on the screen, and how many
// screen pixels a picture pixel takes each way.
struct View {
  int scale = 0, left = 0, top = 0;
};

// Found from the last jump frame, which only the sheet shows while another
// row plays: its colour covers columns 1..22 and rows 1..46 of its cell.
std::optional<View> locate(const Image& screen) {
  const uint32_t colour = frame_colour(3, 15);
  int x0 = screen.width, y0 = screen.height, x1 = -1;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.at(x, y) == colour) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x);
      }
  if (x1 < 0 || (x1 - x0 + 1) % (kFrameWidth - 1) != 0) return {};
  View v;
  v.scale = (x1 - x0 + 1) / (kFrameWidth - 1);
  v.left = x0 - (15 * kFrameWidth + 1) * v.scale;
  v.top = y0 - (kRows[3].top + 1) * v.scale;
  return v;
}

// The sheet's area as shown, a pixel per picture pixel, with the closing
// grid lines right of and below it; kMixed where a block is not one colour.
Image sheet_seen(const Image& screen, const View& v, int width = kSheetWidth,
                 int height = kSheetHeight) {
  Image seen(width + 1, height + 1, kMixed);
  for (int py = 0; py <= height; ++py)
    for (int px = 0; px <= width; ++px) {
      const int sx = v.left + px * v.scale, sy = v.top + py * v.scale;
      if (!screen.contains(sx, sy) || !screen.contains(sx + v.scale - 1, sy + v.scale - 1))
        continue;
      uint32_t colour = screen.at(sx, sy);
      for (int dy = 0; dy < v.scale; ++dy)
        for (int dx = 0; dx < v.scale; ++dx)
          if (screen.at(sx + dx, sy + dy) != colour) colour = kMixed;
      seen.at(px, py) = colour;
    }
  return seen;
}

// The frame the preview right of the sheet shows: -1 when it shows none of
// the row's frames, -2 when several or another row's.
int preview_frame(const Image& screen, const View& v, int row) {
  std::set<std::pair<int, int>> shown;
  for (int y = 0; y < screen.height; ++y)
    for (int x = v.left + (kSheetWidth + 1) * v.scale; x < screen.width; ++x)
      if (const auto f = frame_of(screen.at(x, y))) shown.insert(*f);
  if (shown.empty()) return -1;
  if (shown.size() > 1 || shown.begin()->first != row) return -2;
  return shown.begin()->second;
}

// What is wrong with the sheet's area when `row` is selected: opaque pixels
// in their own colour, the grid in one colour across the other rows and in
// another around the selected one, the key colour replaced by a checkerboard
// of two colours, two others in the selected row. `seen` is of the sheet
// plus its closing lines.
std::string sheet_problems(const Image& seen, int row, const Image& sheet = test_sheet()) {
  if (seen.width != sheet.width + 1 || seen.height != sheet.height + 1)
    return "not this sheet's size";
  const int band = kRows[row].top;
  const auto in_band = [&](int y) { return y >= band && y <= band + kFrameHeight; };
  std::map<uint32_t, long> grid, highlight, checker, selected_checker;
  long wrong = 0, mixed = 0;
  std::string example;
  for (int y = 0; y <= sheet.height; ++y)
    for (int x = 0; x <= sheet.width; ++x) {
      const uint32_t c = seen.at(x, y);
      if (c == kMixed) {
        ++mixed;
        continue;
      }
      if (on_grid(x, y)) {
        // The frame now playing is outlined on the selected row's lines.
        if (!in_band(y)) {
          ++grid[c];
        } else if (y == band && x % kFrameWidth) {
          ++highlight[c];
        }
        continue;
      }
      if (x == sheet.width || y == sheet.height) continue;
      if (sheet.at(x, y) == kKeyColour) {
        ++(in_band(y) ? selected_checker : checker)[c];
      } else if (c != sheet.at(x, y)) {
        if (!wrong++)
          example =
              " e.g. " + colour_name(c) + " at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  std::string problems;
  if (mixed) problems += std::to_string(mixed) + " blocks not one colour; ";
  if (wrong) problems += std::to_string(wrong) + " opaque pixels changed" + example + "; ";
  if (grid.size() != 1) problems += std::to_string(grid.size()) + " grid colours; ";
  if (checker.size() != 2 || checker.count(kKeyColour))
    problems += std::to_string(checker.size()) + " colours over the key; ";
  if (selected_checker.size() != 2 || selected_checker.count(kKeyColour))
    problems += std::to_string(selected_checker.size()) + " colours over the selected row's key; ";
  if (!problems.empty()) return problems;
  for (const auto& [colour, count] : checker)
    if (selected_checker.count(colour))
      problems += "the selected row's checkerboard shares " + colour_name(colour) + "; ";
  // The top line of the selected row, but for the frame playing (outlined).
  const auto most =
      std::max_element(highlight.begin(), highlight.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  if (most == highlight.end() || most->first == grid.begin()->first ||
      most->second < (sheet.width / kFrameWidth - 1) * (kFrameWidth - 1))
    problems += "the selected row's top line is not in a colour of its own; ";
  return problems;
}

// Whether frames seen one after another play the row in its order, a step
// or a few (a screenshot may miss frames) in its direction each time, and
// came round from its end to its start.
std::string play_problems(const std::vector<int>& seen, const SheetRow& row) {
  std::string text;
  for (int f : seen) text += std::to_string(f) + " ";
  if (seen.size() < 2) return "no frames playing: " + text;
  if (*std::min_element(seen.begin(), seen.end()) < 0) return "not one frame of the row: " + text;
  bool wrapped = false;
  for (size_t i = 1; i < seen.size(); ++i) {
    const int forward = (seen[i] - seen[i - 1] + row.frames) % row.frames;
    const int step = row.backwards ? row.frames - forward : forward;
    if (step < 1 || step > (row.frames - 1) / 2) return "out of order: " + text;
    wrapped |= row.backwards ? seen[i] > seen[i - 1] : seen[i] < seen[i - 1];
  }
  if (!wrapped) return "never came round: " + text;
  return "";
}

class SheetViewer : public ::testing::Test {
 protected:
  using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

  const std::filesystem::path& dir() const { return dir_.path(); }

  // Starts the viewer in dir(), on a new X server unless there is to be none.
  void start(const std::vector<std::string>& args, bool with_display = true,
             int screen_width = kScreenWidth, int screen_height = kScreenHeight) {
    Launch launch;
    launch.argv = {PLIMKO_SHEET_VIEWER_BINARY};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.cwd = dir();
    launch.env = {{"DISPLAY", std::nullopt},
                  {"WAYLAND_DISPLAY", std::nullopt},
                  {"SDL_VIDEODRIVER", std::nullopt}};
    if (with_display) {
      server_ = std::make_unique<XServer>(screen_width, screen_height, dir() / "xvfb.log");
      launch.env[0].second = server_->display();
    }
    launch.out = dir() / "stdout.txt";
    launch.err = dir() / "stderr.txt";
    viewer_ = std::make_unique<Child>(launch);
  }

  // Waits until the sheet shows in the same place twice in a row (the
  // window may still be taking its size).
  void wait_for_sheet() {
    ASSERT_TRUE(wait_until(
        [&] {
          const auto before = locate(server_->screenshot());
          std::this_thread::sleep_for(Millis(100));
          view_ = locate(last_screen_ = server_->screenshot());
          return (view_ && before && before->scale == view_->scale && before->left == view_->left &&
                  before->top == view_->top) ||
                 !viewer_->running();
        },
        Millis(15000)))
        << "the sheet never showed";
    ASSERT_TRUE(viewer_->running())
        << "the viewer ended: " << viewer_->wait_for_end(Millis(0))->describe();
  }

  // Starts the viewer on the test sheet and waits for its picture.
  void start_on_test_sheet(int screen_width = kScreenWidth, int screen_height = kScreenHeight) {
    write_bmp(dir() / "sheet.bmp", test_sheet());
    start({"sheet.bmp"}, true, screen_width, screen_height);
    wait_for_sheet();
    ASSERT_FALSE(HasFailure());
    const auto window = server_->window_of(viewer_->pid());
    ASSERT_TRUE(window) << "no window with the viewer's _NET_WM_PID";
    window_ = *window;
    // Keys go to the window with the focus; no window manager gives it.
    server_->focus(window_.id);
  }

  void TearDown() override {
    if (HasFailure() && last_screen_.width) {
      std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      std::replace(name.begin(), name.end(), '/', '_');  // a parameterised test's
      const std::string path = "/tmp/plimko-e2e-SheetViewer." + name + ".bmp";
      write_bmp(path, last_screen_);
      std::cerr << "last screen looked at saved to " << path << "\n";
    }
    if (HasFailure()) std::cerr << "viewer's stderr:\n" << stderr_text() << "\n";
    viewer_.reset();
    server_.reset();
  }

  std::optional<Ending> ending(Millis timeout = Millis(5000)) {
    return viewer_->wait_for_end(timeout);
  }

  std::string stdout_text() const { return read_text(dir() / "stdout.txt"); }
  std::string stderr_text() const { return read_text(dir() / "stderr.txt"); }

  // Held for several frames, as a person presses a key.
  void press(const std::string& key, const std::string& seconds = "0.1") {
    EXPECT_EQ(
        run_tool({"xdotool", "keydown", key, "sleep", seconds, "keyup", key}, server_->display()),
        0)
        << "xdotool " << key;
  }

  // The preview's frames over a while, each change once.
  std::vector<int> watch_preview(int row, Millis how_long) {
    std::vector<int> seen;
    const auto until = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < until) {
      last_screen_ = server_->screenshot();
      const int frame = preview_frame(last_screen_, *view_, row);
      if (seen.empty() || seen.back() != frame) seen.push_back(frame);
    }
    return seen;
  }

  // Waits until the sheet shows `row` selected; its problems if it never does.
  std::string selected_row_problems(int row, const Image& sheet = test_sheet()) {
    std::string problems;
    wait_until(
        [&] {
          last_screen_ = server_->screenshot();
          problems = sheet_problems(sheet_seen(last_screen_, *view_, sheet.width, sheet.height),
                                    row, sheet);
          return problems.empty();
        },
        Millis(3000));
    return problems;
  }

  // The header line as shown: the 16 picture rows from 24 above the sheet,
  // as wide as the sheet and the panel beside it.
  Image header_seen() const {
    const int s = view_->scale;
    Image header((kSheetWidth + 1 + 2 * 8 + 128) * s, 16 * s, kMixed);
    for (int y = 0; y < header.height; ++y)
      for (int x = 0; x < header.width; ++x)
        if (last_screen_.contains(view_->left + x, view_->top - 24 * s + y))
          header.at(x, y) = last_screen_.at(view_->left + x, view_->top - 24 * s + y);
    return header;
  }

  // Waits until the header line is no longer `before`; false if it stays.
  bool header_changes_from(const Image& before) {
    return wait_until(
        [&] {
          last_screen_ = server_->screenshot();
          return header_seen() != before;
        },
        Millis(3000));
  }

  void save(const Image& sheet) { write_bmp(dir() / "sheet.bmp", sheet); }

  TempDir dir_;
  std::unique_ptr<XServer> server_;
  std::unique_ptr<Child> viewer_;
  std::optional<View> view_;
  WindowInfo window_;
  Image last_screen_;
};

TEST_F(SheetViewer, ShowsTheSheetScaledInAnOrdinaryWindowWithGridAndCheckerboard) {
  start_on_test_sheet();
  ASSERT_FALSE(HasFailure());
  // The window's own whole-number scaling, here twice the picture.
  EXPECT_EQ(view_->scale, 2);
  EXPECT_EQ(sheet_problems(sheet_seen(last_screen_, *view_), 0), "");

  EXPECT_TRUE(window_.viewable);
  EXPECT_LT(window_.width, kScreenWidth) << "not an ordinary window";
  EXPECT_EQ(window_.width % view_->scale, 0);
  EXPECT_EQ(window_.net_wm_name.value_or(window_.wm_name.value_or("")), "plimko-sheet: sheet.bmp");
  EXPECT_TRUE(window_.takes_close_requests);

  // The pointer stays the user's: it goes where it is sent, out of the window.
  Launch where;
  where.argv = {"xdotool", "mousemove", "--sync", "3", "5", "sleep", "0.2", "getmouselocation"};
  where.env = {{"DISPLAY", server_->display()}};
  where.out = dir() / "mouse.txt";
  Child mouse(where);
  ASSERT_TRUE(mouse.wait_for_end(Millis(5000)));
  EXPECT_EQ(read_text(dir() / "mouse.txt").substr(0, 8), "x:3 y:5 ");
  EXPECT_TRUE(viewer_->running());
}

TEST_F(SheetViewer, DownAndUpPickTheRowThatPlaysInItsOrder) {
  // A small screen, unscaled, so that screenshots keep up with the frames.
  start_on_test_sheet(640, 400);
  ASSERT_FALSE(HasFailure());
  for (int row = 0; row < kRowCount; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    if (row) press("Down");
    EXPECT_EQ(selected_row_problems(row), "");
    // About a cycle and a half of the row's frames.
    const Millis cycle(kRows[row].frames * 4 * 1000 / 60);
    EXPECT_EQ(play_problems(watch_preview(row, cycle * 3 / 2), kRows[row]), "");
  }
  // A key held down picks one row, not one per frame; the rows wrap round.
  press("Down", "0.5");
  EXPECT_EQ(selected_row_problems(0), "");
  press("Up");
  EXPECT_EQ(selected_row_problems(3), "");
}

struct QuitCase {
  const char* name;
  const char* key;  // nullptr: the window manager's close request
};

void PrintTo(const QuitCase& c, std::ostream* os) {
  *os << c.name;
}

class SheetViewerQuits : public SheetViewer, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(SheetViewerQuits, WithStatusZero) {
  start_on_test_sheet();
  ASSERT_FALSE(HasFailure());
  if (GetParam().key) {
    press(GetParam().key);
  } else {
    server_->request_close(window_.id);
  }
  const auto end = ending();
  ASSERT_TRUE(end) << "still running";
  EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
  EXPECT_EQ(stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(SheetViewer, SheetViewerQuits,
                         ::testing::Values(QuitCase{"Escape", "Escape"}, QuitCase{"Q", "q"},
                                           QuitCase{"CloseRequest", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetViewer, HugeSheetShowsItsTopLeftInAWindowThatFits) {
  Image sheet(2400, 1800, 0x406080);
  const Image frames = test_sheet();
  for (int y = 0; y < frames.height; ++y)
    for (int x = 0; x < frames.width; ++x) sheet.at(x, y) = frames.at(x, y);
  write_bmp(dir() / "huge.bmp", sheet);
  start({"huge.bmp"}, true, 1280, 1024);
  wait_for_sheet();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(sheet_problems(sheet_seen(last_screen_, *view_), 0), "");
  const auto window = server_->window_of(viewer_->pid());
  ASSERT_TRUE(window);
  EXPECT_GE(window->x, 0);
  EXPECT_GE(window->y, 0);
  EXPECT_LE(window->x + window->width, 1280);
  EXPECT_LE(window->y + window->height, 1024);
  EXPECT_GE(view_->left, window->x);
  EXPECT_GE(view_->top, window->y);
}

TEST_F(SheetViewer, FollowsASaveKeepingTheRowAndSizesTheWindowForANewSize) {
  start_on_test_sheet();
  ASSERT_FALSE(HasFailure());
  press("Down");
  press("Down");
  ASSERT_EQ(selected_row_problems(2), "");
  const Image repainted = repainted_sheet();
  ASSERT_NE(sheet_problems(sheet_seen(last_screen_, *view_), 2, repainted), "")
      << "the repainted sheet looks the same";

  save(repainted);
  EXPECT_EQ(selected_row_problems(2, repainted), "") << "the save never showed";
  EXPECT_GE(preview_frame(last_screen_, *view_, 2), 0) << "walk left no longer plays";
  EXPECT_EQ(view_->scale, 2);

  // Two more rows: a taller picture, which the window now shows once.
  const Image taller = with_rows_below(repainted, 2);
  save(taller);
  ASSERT_TRUE(wait_until(
      [&] {
        const auto view = locate(last_screen_ = server_->screenshot());
        return view && view->scale == 1;
      },
      Millis(5000)))
      << "the window did not take the taller sheet's size";
  wait_for_sheet();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(selected_row_problems(2, taller), "");
  const auto window = server_->window_of(viewer_->pid());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->net_wm_name.value_or(window->wm_name.value_or("")), "plimko-sheet: sheet.bmp");
  EXPECT_LE(window->y + window->height, kScreenHeight);
  EXPECT_TRUE(viewer_->running());
  EXPECT_EQ(stderr_text(), "");
}

// A save caught half-written, one no decoder takes or a file gone: the last
// good picture stays up, the header line says why, and the next good save
// shows with the usual header again.
TEST_F(SheetViewer, ABadSaveLeavesTheLastPictureAndTheNextGoodOneShows) {
  start_on_test_sheet();
  ASSERT_FALSE(HasFailure());
  const Image good_header = header_seen();
  const auto write = [&](const std::string& bytes) {
    std::ofstream(dir() / "sheet.bmp", std::ios::binary | std::ios::trunc) << bytes;
  };
  struct Case {
    const char* name;
    std::function<void()> save_badly;
  };
  const Case cases[] = {
      {"text", [&] { write("not an image\n"); }},
      {"cut in its header", [&] { write(std::string("BM\x36\x10\x0e\x00\x00\x00\x00\x00", 10)); }},
      {"removed", [&] { std::filesystem::remove(dir() / "sheet.bmp"); }},
  };
  const Image sheets[] = {test_sheet(), repainted_sheet()};
  std::vector<Image> bad_headers;
  int showing = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.save_badly();
    ASSERT_TRUE(header_changes_from(good_header)) << "the header line never said so";
    // The message comes with the load that failed: the picture is final.
    EXPECT_EQ(sheet_problems(sheet_seen(last_screen_, *view_), 0, sheets[showing]), "")
        << "the last good picture went";
    bad_headers.push_back(header_seen());

    showing = 1 - showing;
    save(sheets[showing]);
    EXPECT_EQ(selected_row_problems(0, sheets[showing]), "") << "the next good save never showed";
    EXPECT_TRUE(header_seen() == good_header) << "the header line still says it failed";
  }
  // The header tells the reasons apart: two saves no decoder takes, then a
  // missing file.
  EXPECT_TRUE(bad_headers[0] == bad_headers[1]);
  EXPECT_FALSE(bad_headers[0] == bad_headers[2]);
  EXPECT_TRUE(viewer_->running());
  EXPECT_EQ(stderr_text(), "");
}

// On a Wayland output scaled to 150, 200 or 300 %, the window takes the
// same logical size as at 100 % and draws at the output's physical pixels:
// each picture pixel a uniform block of twice the scale, the sheet and the
// preview beside it wholly on the output.
class SheetViewerOnScaledOutput : public SheetViewer,
                                  public ::testing::WithParamInterface<Output> {};

TEST_P(SheetViewerOnScaledOutput, IsExactInAWindowOfTheSameLogicalSize) {
  const int percent = GetParam().percent;
  server_ = std::make_unique<XServer>(physical(GetParam(), kScreenWidth),
                                      physical(GetParam(), kScreenHeight), dir() / "xvfb.log");
  NestedCompositor compositor(GetParam(), *server_, dir());
  ASSERT_TRUE(compositor.started());
  // The pointer starts in the middle of the screen, where the compositor
  // draws its cursor over the window once it notices the pointer: in the
  // corner it covers none of the picture.
  ASSERT_EQ(run_tool({"xdotool", "mousemove", std::to_string(server_->width() - 1),
                      std::to_string(server_->height() - 1)},
                     server_->display()),
            0);
  write_bmp(dir() / "sheet.bmp", test_sheet());
  Launch launch;
  launch.argv = {PLIMKO_SHEET_VIEWER_BINARY, "sheet.bmp"};
  launch.cwd = dir();
  launch.env = compositor.native_client();
  launch.env.push_back({"ASAN_OPTIONS", asan_options_without_leak_checks()});
  launch.out = dir() / "stdout.txt";
  launch.err = dir() / "stderr.txt";
  viewer_ = std::make_unique<Child>(launch);
  wait_for_sheet();
  ASSERT_FALSE(HasFailure()) << compositor.read_log();
  // Twice the picture in logical pixels, as at 100 %, in physical ones.
  EXPECT_EQ(view_->scale, 2 * percent / 100);
  // Retried: a screenshot can catch the compositor between two frames.
  EXPECT_EQ(selected_row_problems(0), "");
  EXPECT_GE(preview_frame(last_screen_, *view_, 0), 0) << "no preview beside the sheet";
  EXPECT_EQ(stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Wayland, SheetViewerOnScaledOutput,
    ::testing::Values(Output{Compositor::kWeston, 200}, Output{Compositor::kWeston, 300},
                      Output{Compositor::kMutter, 200}, Output{Compositor::kKwin, 150}),
    [](const ::testing::TestParamInfo<Output>& info) { return output_name(info.param); });

struct BadFileCase {
  const char* name;
  const char* file;
  const char* content;  // nullptr: no such file
  bool fifo = false;    // a named pipe nobody writes to instead
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
  *os << c.name;
}

class SheetViewerBadFile : public SheetViewer, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(SheetViewerBadFile, SaysSoOnOneLineAndFails) {
  const BadFileCase& c = GetParam();
  if (c.fifo) {
    ASSERT_EQ(mkfifo((dir() / c.file).c_str(), 0600), 0);
  } else if (c.content) {
    std::ofstream(dir() / c.file, std::ios::binary) << c.content;
  }
  start({c.file});
  const auto end = ending(Millis(10000));
  ASSERT_TRUE(end) << "still running";
  EXPECT_TRUE(end->exited && end->code == 1) << end->describe();
  EXPECT_EQ(stderr_text(), std::string("plimko-sheet: cannot load '") + c.file +
                               "' (missing, unreadable or not a BMP, PNG or JPEG image)\n");
  EXPECT_EQ(stdout_text(), "");
}

INSTANTIATE_TEST_SUITE_P(SheetViewer, SheetViewerBadFile,
                         ::testing::Values(BadFileCase{"Missing", "nothing.png", nullptr},
                                           BadFileCase{"Text", "notes.png", "not an image\n"},
                                           BadFileCase{"PngSignatureOnly", "cut.png",
                                                       "\x89PNG\r\n\x1a\n"},
                                           BadFileCase{"Fifo", "pipe.png", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetViewer, WithoutADisplaySaysWhyOnOneLine) {
  write_bmp(dir() / "sheet.bmp", test_sheet());
  start({"sheet.bmp"}, false);
  const auto end = ending(Millis(10000));
  ASSERT_TRUE(end) << "still running";
  EXPECT_TRUE(end->exited && end->code == 1) << end->describe();
  const std::string err = stderr_text();
  EXPECT_EQ(err.rfind("plimko-sheet: cannot open the display: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  bool usage_on_stdout;  // else on stderr
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << c.name;
}

class SheetViewerArguments : public SheetViewer,
                             public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(SheetViewerArguments, GiveUsageAndStatus) {
  const ArgumentCase& c = GetParam();
  start(c.args, false);
  const auto end = ending();
  ASSERT_TRUE(end) << "still running";
  EXPECT_TRUE(end->exited && end->code == c.status) << end->describe();
  const std::string out = stdout_text(), err = stderr_text();
  const std::string& usage = c.usage_on_stdout ? out : err;
  EXPECT_NE(usage.find("usage: plimko-sheet"), std::string::npos)
      << "stdout: " << out << "\nstderr: " << err;
  EXPECT_EQ(c.usage_on_stdout ? err : out, "");
}

INSTANTIATE_TEST_SUITE_P(
    SheetViewer, SheetViewerArguments,
    ::testing::Values(ArgumentCase{"Help", {"--help"}, 0, true},
                      ArgumentCase{"ShortHelp", {"-h"}, 0, true},
                      ArgumentCase{"HelpBeforeAFile", {"--help", "sheet.png"}, 0, true},
                      ArgumentCase{"NoImage", {}, 2, false},
                      ArgumentCase{"UnknownOption", {"--zoom", "sheet.png"}, 2, false},
                      ArgumentCase{"TwoImages", {"a.png", "b.png"}, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
