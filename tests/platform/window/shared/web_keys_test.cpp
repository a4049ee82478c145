// Browser key names (KeyboardEvent.code) to PC scan codes: the numbers the
// programs ask for (the demo: 200 Up, 203 Left, 205 Right; the viewer: 1
// Escape, 16 Q, 200 Up, 208 Down), whatever the keyboard's layout.
#include "window/shared/web_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace plimko::window {
namespace {

// The name is of the key's place, so "KeyQ" is the key left of W even on an
// AZERTY keyboard; scan codes follow the keyboard's rows.
TEST(WebKeys, LettersDigitsAndFunctionKeysFollowTheKeyboardRows) {
  const std::pair<std::string, int> letter_rows[] = {
      {"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
  for (const auto& [row, first] : letter_rows)
    for (size_t i = 0; i < row.size(); ++i)
      EXPECT_EQ(scan_code_from_key_code(std::string("Key") + row[i]), first + static_cast<int>(i))
          << row[i];
  for (int i = 0; i < 10; ++i)  // 1..9, 0: 0x02..0x0B
    EXPECT_EQ(scan_code_from_key_code("Digit" + std::to_string((i + 1) % 10)), 0x02 + i);
  for (int i = 0; i < 10; ++i)  // F1..F10: 0x3B..0x44
    EXPECT_EQ(scan_code_from_key_code("F" + std::to_string(i + 1)), 0x3B + i);
  EXPECT_EQ(scan_code_from_key_code("F11"), 0x57);
  EXPECT_EQ(scan_code_from_key_code("F12"), 0x58);
}

TEST(WebKeys, ArrowsModifiersAndTheKeysThatShareALegend) {
  const struct {
    const char* code;
    int scan;
  } cases[] = {
      {"ArrowUp", 200},
      {"ArrowLeft", 203},
      {"ArrowRight", 205},
      {"ArrowDown", 208},
      {"Escape", 1},
      {"Enter", 0x1C},
      {"Space", 0x39},
      // Left and right modifiers are different keys; the right ones are E0 keys.
      {"ShiftLeft", 0x2A},
      {"ShiftRight", 0x36},
      {"ControlLeft", 0x1D},
      {"ControlRight", 0x9D},
      {"AltLeft", 0x38},
      {"AltRight", 0xB8},
      {"MetaLeft", 0xDB},
      {"MetaRight", 0xDC},
      {"OSLeft", 0xDB},
      // The keypad's keys are not the ones with the same legend elsewhere.
      {"Numpad8", 0x48},
      {"Numpad4", 0x4B},
      {"NumpadEnter", 0x9C},
      {"NumpadDivide", 0xB5},
      {"Slash", 0x35},
      {"Home", 0xC7},
      {"Numpad7", 0x47},
      {"Delete", 0xD3},
      {"NumpadDecimal", 0x53},
      {"IntlBackslash", 0x56},
      {"Backslash", 0x2B},
      {"Backquote", 0x29},
      {"ContextMenu", 0xDD},
  };
  for (const auto& c : cases) EXPECT_EQ(scan_code_from_key_code(c.code), c.scan) << c.code;
}

TEST(WebKeys, NamesOfNoPcKeyHaveNoCode) {
  const char* unknown[] = {
      "",        "Unidentified", "keya",  "KEYA",           "KeyA ",         " KeyA",       "Key",
      "Digit10", "F25",          "Lang1", "MediaPlayPause", "AudioVolumeUp", "NumpadComma", "Fn",
      "Arrow",   "ArrowUpX",
  };
  for (const char* code : unknown) {
    EXPECT_EQ(usb_usage_from_key_code(code), 0) << '"' << code << '"';
    EXPECT_EQ(scan_code_from_key_code(code), 0) << '"' << code << '"';
  }
  // A name with a NUL in it is not the name before the NUL.
  EXPECT_EQ(scan_code_from_key_code(std::string_view("KeyA\0B", 6)), 0);
}

}  // namespace
}  // namespace plimko::window
