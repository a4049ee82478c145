// The sheet viewer's state, in one record, and the steps of its loop.
#pragma once

#include <cstdint>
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

// The sprite slot the sheet is loaded into.
inline constexpr int kSheet = 0;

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
  std::string name;  // the file's name, for the header line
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
};

// Starts the platform, loads the sheet and opens a window sized for it.
// False, after printing one line on stderr and releasing what was taken,
// when there is no display or the file cannot be loaded.
bool start_up(const char* path, Viewer* viewer);
void shut_down();

// Reads the keyboard: Up and Down pick a row. False when the user asked to quit.
bool handle_keys(Viewer* viewer);
// Draws the whole picture: sheet, grid, highlight, preview panel.
void compose(const Viewer& viewer);
// One presented frame further in the selected row's animation.
void advance(Viewer* viewer);
// The sheet frame the preview shows now.
int current_frame(const Viewer& viewer);

}  // namespace sheet
