// The PC keyboard's keys as programs ask for them (the demo: 200 Up, 203
// Left, 205 Right, 1 Escape; the viewer: 16 Q, 208 Down too), from both of
// the table's lookups: USB HID usages (SDL) and browser key names
// (KeyboardEvent.code), checked against the keyboard's own layout.
#include "window/shared/key_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace plimko::window {
namespace {

// Each row answers both lookups, and no row hides another: a usage or name
// given twice would leave one of the keys unreachable, or wrong.
TEST(KeyTable, EveryRowAnswersBothLookups) {
  std::set<int> usages, named_codes, unnamed_codes;
  std::set<std::string_view> names;
  for (const PcKey& key : pc_keys()) {
    SCOPED_TRACE("usage " + std::to_string(key.usb_usage) + " \"" + std::string(key.code) + '"');
    EXPECT_GT(key.scan_code, 0);
    EXPECT_LT(key.scan_code, 256);
    EXPECT_EQ(scan_code_from_usb_usage(key.usb_usage), key.scan_code);
    EXPECT_TRUE(usages.insert(key.usb_usage).second) << "usage given twice";
    if (key.code.empty()) {
      unnamed_codes.insert(key.scan_code);
      continue;
    }
    EXPECT_EQ(scan_code_from_key_code(key.code), key.scan_code);
    EXPECT_TRUE(names.insert(key.code).second) << "name given twice";
    EXPECT_TRUE(named_codes.insert(key.scan_code).second) << "scan code given twice";
  }
  // A key without a name of its own is named after the key in its place,
  // whose scan code it has.
  for (int code : unnamed_codes) EXPECT_TRUE(named_codes.contains(code)) << code;
}

// USB numbers the letters in alphabetical order from 4, the digits 1..9, 0
// from 30 and F1..F12 from 58; a browser names the key's place, so "KeyQ" is
// the key left of W even on an AZERTY keyboard. Scan codes follow the rows.
TEST(KeyTable, LettersDigitsAndFunctionKeysFollowTheKeyboardRows) {
  const std::pair<std::string, int> letter_rows[] = {
      {"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
  for (const auto& [row, first] : letter_rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      const int want = first + static_cast<int>(i);
      EXPECT_EQ(scan_code_from_usb_usage(4 + (row[i] - 'A')), want) << row[i];
      EXPECT_EQ(scan_code_from_key_code(std::string("Key") + row[i]), want) << row[i];
    }
  }
  for (int i = 0; i < 10; ++i) {  // 1..9, 0: 0x02..0x0B
    const std::string digit = std::to_string((i + 1) % 10);
    EXPECT_EQ(scan_code_from_usb_usage(30 + i), 0x02 + i) << "digit " << digit;
    EXPECT_EQ(scan_code_from_key_code("Digit" + digit), 0x02 + i) << "digit " << digit;
  }
  for (int i = 0; i < 12; ++i) {  // F1..F10: 0x3B..0x44; F11, F12: 0x57, 0x58
    const int want = i < 10 ? 0x3B + i : 0x57 + (i - 10);
    EXPECT_EQ(scan_code_from_usb_usage(58 + i), want) << "F" << i + 1;
    EXPECT_EQ(scan_code_from_key_code("F" + std::to_string(i + 1)), want) << "F" << i + 1;
  }
}

TEST(KeyTable, OtherKeys) {
  const struct {
    int usage;
    const char* code;  // nullptr: browsers have no name of its own for it
    int scan;
    const char* key;
  } cases[] = {
      // The keys the programs read.
      {41, "Escape", 0x01, "Escape"},
      {82, "ArrowUp", 0xC8, "Up (E0 48)"},
      {80, "ArrowLeft", 0xCB, "Left (E0 4B)"},
      {79, "ArrowRight", 0xCD, "Right (E0 4D)"},
      {81, "ArrowDown", 0xD0, "Down (E0 50)"},
      {40, "Enter", 0x1C, "Enter"},
      {44, "Space", 0x39, "Space"},
      {42, "Backspace", 0x0E, "Backspace"},
      {43, "Tab", 0x0F, "Tab"},
      {57, "CapsLock", 0x3A, "Caps Lock"},
      // The punctuation, at the ends of the rows.
      {45, "Minus", 0x0C, "-"},
      {46, "Equal", 0x0D, "="},
      {47, "BracketLeft", 0x1A, "["},
      {48, "BracketRight", 0x1B, "]"},
      {51, "Semicolon", 0x27, ";"},
      {52, "Quote", 0x28, "'"},
      {53, "Backquote", 0x29, "`"},
      {54, "Comma", 0x33, ","},
      {55, "Period", 0x34, "."},
      {56, "Slash", 0x35, "/ (not the keypad's)"},
      {49, "Backslash", 0x2B, "backslash"},
      {50, nullptr, 0x2B, "non-US # (the same key on ISO keyboards)"},
      {100, "IntlBackslash", 0x56, "ISO key left of Z"},
      // Modifiers: left and right are different keys, the right-hand ones
      // mostly E0-prefixed.
      {224, "ControlLeft", 0x1D, "left Ctrl"},
      {225, "ShiftLeft", 0x2A, "left Shift"},
      {226, "AltLeft", 0x38, "left Alt"},
      {228, "ControlRight", 0x9D, "right Ctrl (E0 1D)"},
      {229, "ShiftRight", 0x36, "right Shift"},
      {230, "AltRight", 0xB8, "right Alt (E0 38)"},
      {227, "MetaLeft", 0xDB, "left Windows (E0 5B)"},
      {231, "MetaRight", 0xDC, "right Windows (E0 5C)"},
      {101, "ContextMenu", 0xDD, "Menu (E0 5D)"},
      // The editing block, all E0-prefixed, and its neighbours.
      {73, "Insert", 0xD2, "Insert"},
      {76, "Delete", 0xD3, "Delete"},
      {74, "Home", 0xC7, "Home"},
      {77, "End", 0xCF, "End"},
      {75, "PageUp", 0xC9, "Page Up"},
      {78, "PageDown", 0xD1, "Page Down"},
      {70, "PrintScreen", 0xB7, "Print Screen (E0 37)"},
      {71, "ScrollLock", 0x46, "Scroll Lock"},
      {72, "Pause", 0xC5, "Pause"},
      // The keypad: the digits share codes with the editing keys less E0.
      {83, "NumLock", 0x45, "Num Lock"},
      {84, "NumpadDivide", 0xB5, "keypad / (E0 35)"},
      {85, "NumpadMultiply", 0x37, "keypad *"},
      {86, "NumpadSubtract", 0x4A, "keypad -"},
      {87, "NumpadAdd", 0x4E, "keypad +"},
      {88, "NumpadEnter", 0x9C, "keypad Enter (E0 1C)"},
      {89, "Numpad1", 0x4F, "keypad 1"},
      {90, "Numpad2", 0x50, "keypad 2"},
      {91, "Numpad3", 0x51, "keypad 3"},
      {92, "Numpad4", 0x4B, "keypad 4"},
      {93, "Numpad5", 0x4C, "keypad 5"},
      {94, "Numpad6", 0x4D, "keypad 6"},
      {95, "Numpad7", 0x47, "keypad 7"},
      {96, "Numpad8", 0x48, "keypad 8"},
      {97, "Numpad9", 0x49, "keypad 9"},
      {98, "Numpad0", 0x52, "keypad 0"},
      {99, "NumpadDecimal", 0x53, "keypad ."},
      {103, "NumpadEqual", 0x8D, "keypad ="},
      {104, "F13", 0x64, "F13"},
      {105, "F14", 0x65, "F14"},
      {106, "F15", 0x66, "F15"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scan_code_from_usb_usage(c.usage), c.scan) << c.key;
    if (c.code) {
      EXPECT_EQ(scan_code_from_key_code(c.code), c.scan) << c.key;
    }
  }
  // Older Firefox names the Windows keys so.
  EXPECT_EQ(scan_code_from_key_code("OSLeft"), 0xDB);
  EXPECT_EQ(scan_code_from_key_code("OSRight"), 0xDC);
}

TEST(KeyTable, NoCodeForWhatAPcKeyboardLacks) {
  // 0..3 are USB's error and reserved usages; 102 Power, 107 F16, 127 Mute,
  // 232.. reserved; then numbers no usage has.
  for (int usage : {0, 1, 2, 3, 102, 107, 127, 135, 232, 255, 256, 511, -1, INT_MAX, INT_MIN})
    EXPECT_EQ(scan_code_from_usb_usage(usage), 0) << usage;
  // Names are whole and exact; the empty one is not that of the keys
  // without a name.
  const char* unknown[] = {
      "",        "Unidentified", "keya",  "KEYA",           "KeyA ",         " KeyA",       "Key",
      "Digit10", "F25",          "Lang1", "MediaPlayPause", "AudioVolumeUp", "NumpadComma", "Fn",
      "Arrow",   "ArrowUpX",     "OS",
  };
  for (const char* code : unknown)
    EXPECT_EQ(scan_code_from_key_code(code), 0) << '"' << code << '"';
  // A name with a NUL in it is not the name before the NUL.
  EXPECT_EQ(scan_code_from_key_code(std::string_view("KeyA\0B", 6)), 0);
}

}  // namespace
}  // namespace plimko::window
