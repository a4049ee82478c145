// The sheet viewer's state, in one record, and the steps of its loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace sheet {

// A character sheet's animation rows: frames are 23x47, frame k of a row
// starts at x = 23 k.
inline constexpr int kFrameWidth = 23;
inline constexpr int kFrameHeight = 47;

struct Row {
  const char* name;
  int top;
  int frames;
  bool backwards;  // played from the last frame down to 0
};
inline constexpr Row kRows[] = {
    {"in place", 0, 17, false},
    {"walk right", 94, 8, false},
    {"walk left", 141, 8, true},
    {"jump", 188, 16, false},
};
inline constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

// Presented frames per animation frame, as in the demo.
inline constexpr int kTicksPerFrame = 4;

// The two sprite slots the sheet takes turns in: a changed file is loaded
// into the one not on show, so that a load that fails (and empties its slot)
// leaves the last good picture up.
inline constexpr int kSheetSlots[2] = {0, 1};

// How often the file is looked at for a save. A save shows after two looks
// that find it the same, so within about two of these.
inline constexpr std::chrono::milliseconds kCheckEvery{250};

// In a browser the sheet is a copy the page wrote into memory when the file
// was chosen: nothing rewrites it, and choosing again starts a new viewer.
#ifdef __EMSCRIPTEN__
inline constexpr bool kFollowsTheFile = false;
#else
inline constexpr bool kFollowsTheFile = true;
#endif

// What a look at the file found. Size and modification time both stay put
// only once the editor has finished writing.
struct FileStamp {
  std::filesystem::file_type type = std::filesystem::file_type::not_found;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified{};
  bool operator==(const FileStamp&) const = default;
};
FileStamp stamp_of(const std::string& path);

// The picture: a header line, the sheet below it, the preview panel to its
// right. Sheets bigger than kMaxViewWidth x kMaxViewHeight are shown cut to
// their top-left part, which holds the animation rows, so that the window
// fits a small desktop.
inline constexpr int kMargin = 8;
inline constexpr int kTextHeight = 16;  // the font's cells are 8x16
inline constexpr int kTextWidth = 8;
inline constexpr int kPanelWidth = 16 * kTextWidth;
inline constexpr int kPanelHeight = 209;  // seven lines, the preview, a margin
inline constexpr int kMaxViewWidth = 800;
inline constexpr int kMaxViewHeight = 640;

struct Viewer {
  std::string path;           // as given, for loading it again
  std::string name;           // the file's name, for the header line
  int slot = kSheetSlots[0];  // the sprite slot on show
  int sheet_width = 0, sheet_height = 0;
  // The part of the sheet on show: all of it, unless it is huge.
  int view_width = 0, view_height = 0;
  int picture_width = 0, picture_height = 0;
  int sheet_x = 0, sheet_y = 0;             // where the sheet sits in the picture
  int panel_x = 0;                          // the preview panel's left edge
  int32_t key = 0;                          // the sheet's top-left pixel
  int row = 0;                              // index into kRows
  int step = 0;                             // how far into the row's animation
  int tick = 0;                             // presented frames since the last step
  bool up_held = false, down_held = false;  // at the last poll: a press counts once

  // Following the file: what it was at the last look and at the last load
  // (good or not), when to look next, and why the last load failed (empty
  // once one succeeds).
  FileStamp seen, tried;
  std::chrono::steady_clock::time_point next_check{};
  std::string reload_error;
};

// Starts the platform, loads the sheet and opens a window sized for it.
// False, after printing one line on stderr and releasing what was taken,
// when there is no display or the file cannot be loaded.
bool start_up(const char* path, Viewer* viewer);
void shut_down();

// Takes the sheet just loaded into `slot`: its size, key colour and the
// layout that follows from them. The row and the animation stay.
void take_sheet(Viewer* viewer, int slot);
// Opens the window, or sizes it anew, for the viewer's picture. False, after
// printing one line on stderr, when there is no display.
bool open_viewer_window(const Viewer& viewer);

// Looks at the file when a look is due and loads it again once a save has
// settled, into the spare slot, switching to it only when the load works;
// otherwise the reason goes to reload_error. False, after one line on
// stderr, when the window could not take a new sheet's size.
bool follow_file(Viewer* viewer, std::chrono::steady_clock::time_point now);

// Reads the keyboard: Up and Down pick a row. False when the user asked to quit.
bool handle_keys(Viewer* viewer);
// Draws the whole picture: sheet, grid, highlight, preview panel.
void compose(const Viewer& viewer);
// The line above the sheet: its name and size, or why a save did not load.
std::string header_text(const Viewer& viewer);
// One presented frame further in the selected row's animation.
void advance(Viewer* viewer);
// The sheet frame the preview shows now.
int current_frame(const Viewer& viewer);

}  // namespace sheet
