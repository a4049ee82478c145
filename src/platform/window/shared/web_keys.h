// Keys as a browser names them (KeyboardEvent.code: the key's place on the
// keyboard, whatever the layout) in the PC scan-code numbering programs ask
// for. Pure, so that the table is tested natively; the web layer only asks.
#pragma once

#include <string_view>

namespace plimko::window {

// The USB HID keyboard usage of the key a browser names `code`, or 0 for a
// name that is not a key of a standard PC keyboard.
int usb_usage_from_key_code(std::string_view code);

// The key's scan code (scancodes.h), or 0 when it has none.
int scan_code_from_key_code(std::string_view code);

}  // namespace plimko::window
