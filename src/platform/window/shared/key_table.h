// The keys of a standard 105-key PC keyboard, a row each, in the numbering
// programs ask for: the classic PC scan codes (set 1, with the E0-prefixed
// keys at 0x80 + code). One table serves both layers that read keys: the SDL
// layer looks keys up by USB HID usage (SDL's scancodes are these), the web
// layer by the browser's name for the key's place (KeyboardEvent.code,
// whatever the keyboard's layout). The usages are the Keyboard/Keypad page
// (0x07) of the USB HID Usage Tables; the names are those of the W3C's UI
// Events KeyboardEvent code Values.
#pragma once

#include <span>
#include <string_view>

namespace plimko::window {

struct PcKey {
  int scan_code = 0;
  int usb_usage = 0;
  // KeyboardEvent.code; empty for a key browsers name after the one in its
  // place on other keyboards.
  std::string_view code;
};

// Every row, in order of USB usage.
std::span<const PcKey> pc_keys();

// The scan code for a USB HID keyboard usage, or 0 for a key a standard PC
// keyboard does not have.
int scan_code_from_usb_usage(int usage);

// The scan code of the key a browser names `code` (or older browsers did),
// or 0 for a name that is not a key of a standard PC keyboard.
int scan_code_from_key_code(std::string_view code);

}  // namespace plimko::window
