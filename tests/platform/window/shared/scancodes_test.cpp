// USB HID keyboard usages to PC scan codes (set 1, the E0-prefixed keys at
// 0x80 + code), checked against the PC keyboard's own layout: programs ask
// for keys by these numbers (the demo: 200 Up, 203 Left, 205 Right, 1 Escape).
#include "window/shared/scancodes.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace plimko::window {
namespace {

// USB numbers the letters in alphabetical order from 4, the digits 1..9, 0
// from 30 and F1..F12 from 58; scan codes follow the keyboard's rows.
TEST(ScanCodes, LettersDigitsAndFunctionKeysFollowTheKeyboardRows) {
  const std::pair<std::string, int> letter_rows[] = {
      {"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
  for (const auto& [row, first] : letter_rows)
    for (size_t i = 0; i < row.size(); ++i)
      EXPECT_EQ(scan_code_from_usb_usage(4 + (row[i] - 'A')), first + static_cast<int>(i))
          << row[i];
  for (int i = 0; i < 10; ++i)  // 1..9, 0: 0x02..0x0B
    EXPECT_EQ(scan_code_from_usb_usage(30 + i), 0x02 + i) << "digit " << (i + 1) % 10;
  for (int i = 0; i < 10; ++i)  // F1..F10: 0x3B..0x44
    EXPECT_EQ(scan_code_from_usb_usage(58 + i), 0x3B + i) << "F" << i + 1;
  EXPECT_EQ(scan_code_from_usb_usage(68), 0x57);  // F11
  EXPECT_EQ(scan_code_from_usb_usage(69), 0x58);  // F12
}

TEST(ScanCodes, OtherKeys) {
  const struct {
    int usage;
    int code;
    const char* key;
  } cases[] = {
      // The keys the demo reads.
      {41, 0x01, "Escape"},
      {82, 0xC8, "Up (E0 48)"},
      {80, 0xCB, "Left (E0 4B)"},
      {79, 0xCD, "Right (E0 4D)"},
      {81, 0xD0, "Down (E0 50)"},
      {40, 0x1C, "Enter"},
      {44, 0x39, "Space"},
      {42, 0x0E, "Backspace"},
      {43, 0x0F, "Tab"},
      {57, 0x3A, "Caps Lock"},
      {49, 0x2B, "backslash"},
      {50, 0x2B, "non-US # (the same key on ISO keyboards)"},
      {100, 0x56, "ISO key left of Z"},
      // Modifiers; the right-hand ones are E0-prefixed.
      {224, 0x1D, "left Ctrl"},
      {225, 0x2A, "left Shift"},
      {226, 0x38, "left Alt"},
      {228, 0x9D, "right Ctrl (E0 1D)"},
      {229, 0x36, "right Shift"},
      {230, 0xB8, "right Alt (E0 38)"},
      {227, 0xDB, "left Windows (E0 5B)"},
      {231, 0xDC, "right Windows (E0 5C)"},
      {101, 0xDD, "Menu (E0 5D)"},
      // The editing block, all E0-prefixed.
      {73, 0xD2, "Insert"},
      {76, 0xD3, "Delete"},
      {74, 0xC7, "Home"},
      {77, 0xCF, "End"},
      {75, 0xC9, "Page Up"},
      {78, 0xD1, "Page Down"},
      {70, 0xB7, "Print Screen (E0 37)"},
      {71, 0x46, "Scroll Lock"},
      // The keypad: the digits share codes with the editing keys less E0.
      {83, 0x45, "Num Lock"},
      {84, 0xB5, "keypad / (E0 35)"},
      {85, 0x37, "keypad *"},
      {86, 0x4A, "keypad -"},
      {87, 0x4E, "keypad +"},
      {88, 0x9C, "keypad Enter (E0 1C)"},
      {89, 0x4F, "keypad 1"},
      {90, 0x50, "keypad 2"},
      {91, 0x51, "keypad 3"},
      {92, 0x4B, "keypad 4"},
      {93, 0x4C, "keypad 5"},
      {94, 0x4D, "keypad 6"},
      {95, 0x47, "keypad 7"},
      {96, 0x48, "keypad 8"},
      {97, 0x49, "keypad 9"},
      {98, 0x52, "keypad 0"},
      {99, 0x53, "keypad ."},
  };
  for (const auto& c : cases) EXPECT_EQ(scan_code_from_usb_usage(c.usage), c.code) << c.key;
}

TEST(ScanCodes, NoCodeForWhatAPcKeyboardLacks) {
  // 0..3 are USB's error and reserved usages; 102 Power, 107 F16, 127 Mute,
  // 232.. reserved; then numbers no usage has.
  for (int usage : {0, 1, 2, 3, 102, 107, 127, 135, 232, 255, 256, 511, -1, INT_MAX, INT_MIN})
    EXPECT_EQ(scan_code_from_usb_usage(usage), 0) << usage;
}

}  // namespace
}  // namespace plimko::window
