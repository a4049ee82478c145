#include "window/shared/key_table.h"

#include <array>
#include <utility>

namespace plimko::window {
namespace {

// Scan code, USB usage, KeyboardEvent.code (UI Events' names).
constexpr PcKey kPcKeyboard[] = {
    // Letters A..Z (usages 4..29).
    {0x1E, 4, "KeyA"},
    {0x30, 5, "KeyB"},
    {0x2E, 6, "KeyC"},
    {0x20, 7, "KeyD"},
    {0x12, 8, "KeyE"},
    {0x21, 9, "KeyF"},
    {0x22, 10, "KeyG"},
    {0x23, 11, "KeyH"},
    {0x17, 12, "KeyI"},
    {0x24, 13, "KeyJ"},
    {0x25, 14, "KeyK"},
    {0x26, 15, "KeyL"},
    {0x32, 16, "KeyM"},
    {0x31, 17, "KeyN"},
    {0x18, 18, "KeyO"},
    {0x19, 19, "KeyP"},
    {0x10, 20, "KeyQ"},
    {0x13, 21, "KeyR"},
    {0x1F, 22, "KeyS"},
    {0x14, 23, "KeyT"},
    {0x16, 24, "KeyU"},
    {0x2F, 25, "KeyV"},
    {0x11, 26, "KeyW"},
    {0x2D, 27, "KeyX"},
    {0x15, 28, "KeyY"},
    {0x2C, 29, "KeyZ"},
    // Digits 1..9, 0.
    {0x02, 30, "Digit1"},
    {0x03, 31, "Digit2"},
    {0x04, 32, "Digit3"},
    {0x05, 33, "Digit4"},
    {0x06, 34, "Digit5"},
    {0x07, 35, "Digit6"},
    {0x08, 36, "Digit7"},
    {0x09, 37, "Digit8"},
    {0x0A, 38, "Digit9"},
    {0x0B, 39, "Digit0"},
    // Enter, Escape, Backspace, Tab, Space, - = [ ] \ (non-US #) ; ' ` , . /
    {0x1C, 40, "Enter"},
    {0x01, 41, "Escape"},
    {0x0E, 42, "Backspace"},
    {0x0F, 43, "Tab"},
    {0x39, 44, "Space"},
    {0x0C, 45, "Minus"},
    {0x0D, 46, "Equal"},
    {0x1A, 47, "BracketLeft"},
    {0x1B, 48, "BracketRight"},
    {0x2B, 49, "Backslash"},
    {0x2B, 50, ""},  // ISO keyboards' #, in \'s place: browsers name it "Backslash"
    {0x27, 51, "Semicolon"},
    {0x28, 52, "Quote"},
    {0x29, 53, "Backquote"},
    {0x33, 54, "Comma"},
    {0x34, 55, "Period"},
    {0x35, 56, "Slash"},
    // Caps Lock, F1..F12.
    {0x3A, 57, "CapsLock"},
    {0x3B, 58, "F1"},
    {0x3C, 59, "F2"},
    {0x3D, 60, "F3"},
    {0x3E, 61, "F4"},
    {0x3F, 62, "F5"},
    {0x40, 63, "F6"},
    {0x41, 64, "F7"},
    {0x42, 65, "F8"},
    {0x43, 66, "F9"},
    {0x44, 67, "F10"},
    {0x57, 68, "F11"},
    {0x58, 69, "F12"},
    // Print Screen, Scroll Lock, Pause, Insert, Home, Page Up, Delete, End, Page Down.
    {0xB7, 70, "PrintScreen"},
    {0x46, 71, "ScrollLock"},
    {0xC5, 72, "Pause"},
    {0xD2, 73, "Insert"},
    {0xC7, 74, "Home"},
    {0xC9, 75, "PageUp"},
    {0xD3, 76, "Delete"},
    {0xCF, 77, "End"},
    {0xD1, 78, "PageDown"},
    // Arrows: Right, Left, Down, Up.
    {0xCD, 79, "ArrowRight"},
    {0xCB, 80, "ArrowLeft"},
    {0xD0, 81, "ArrowDown"},
    {0xC8, 82, "ArrowUp"},
    // Keypad: Num Lock, / * - + Enter 1..9 0 .
    {0x45, 83, "NumLock"},
    {0xB5, 84, "NumpadDivide"},
    {0x37, 85, "NumpadMultiply"},
    {0x4A, 86, "NumpadSubtract"},
    {0x4E, 87, "NumpadAdd"},
    {0x9C, 88, "NumpadEnter"},
    {0x4F, 89, "Numpad1"},
    {0x50, 90, "Numpad2"},
    {0x51, 91, "Numpad3"},
    {0x4B, 92, "Numpad4"},
    {0x4C, 93, "Numpad5"},
    {0x4D, 94, "Numpad6"},
    {0x47, 95, "Numpad7"},
    {0x48, 96, "Numpad8"},
    {0x49, 97, "Numpad9"},
    {0x52, 98, "Numpad0"},
    {0x53, 99, "NumpadDecimal"},
    // The extra key left of Z on ISO keyboards, Application (menu), keypad =.
    {0x56, 100, "IntlBackslash"},
    {0xDD, 101, "ContextMenu"},
    {0x8D, 103, "NumpadEqual"},
    // F13..F15.
    {0x64, 104, "F13"},
    {0x65, 105, "F14"},
    {0x66, 106, "F15"},
    // Modifiers: left Ctrl, Shift, Alt, Windows; right Ctrl, Shift, Alt, Windows.
    {0x1D, 224, "ControlLeft"},
    {0x2A, 225, "ShiftLeft"},
    {0x38, 226, "AltLeft"},
    {0xDB, 227, "MetaLeft"},
    {0x9D, 228, "ControlRight"},
    {0x36, 229, "ShiftRight"},
    {0xB8, 230, "AltRight"},
    {0xDC, 231, "MetaRight"},
};

// What older Firefox named the Windows keys, and their names now.
constexpr std::pair<std::string_view, std::string_view> kOlderNames[] = {
    {"OSLeft", "MetaLeft"},
    {"OSRight", "MetaRight"},
};

// Indexed by usage; 0 where a PC keyboard has no such key.
constexpr std::array<unsigned char, 256> scan_codes_by_usage() {
  std::array<unsigned char, 256> codes{};
  for (const PcKey& key : kPcKeyboard)
    codes[key.usb_usage] = static_cast<unsigned char>(key.scan_code);
  return codes;
}

constexpr std::array<unsigned char, 256> kScanCodeByUsage = scan_codes_by_usage();

}  // namespace

std::span<const PcKey> pc_keys() {
  return kPcKeyboard;
}

int scan_code_from_usb_usage(int usage) {
  if (usage < 0 || usage > 255) return 0;
  return kScanCodeByUsage[usage];
}

int scan_code_from_key_code(std::string_view code) {
  if (code.empty()) return 0;  // not the name of the keys that have none
  for (const auto& [older, now] : kOlderNames)
    if (code == older) code = now;
  for (const PcKey& key : kPcKeyboard)
    if (key.code == code) return key.scan_code;
  return 0;
}

}  // namespace plimko::window
