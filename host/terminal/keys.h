#pragma once
#include <cstdint>

#include "host/pc_keyboard/bios_keys.h"

namespace host::terminal {

// The terminal's tables name keys as the PC keyboard does.
using pc_keyboard::append_key_events;
using pc_keyboard::bios_char;
using pc_keyboard::bios_key;
using pc_keyboard::BiosKey;
using pc_keyboard::Key;
using pc_keyboard::kModAlt;
using pc_keyboard::kModCtrl;
using pc_keyboard::kModShift;
using pc_keyboard::scan_of_ascii;

// The key a number of a "CSI n ~" sequence names (VT220, xterm, rxvt, Linux).
Key tilde_key(int number);

// kitty's numbers for keys without text (Esc, Enter, the keypad...), or None.
Key kitty_functional_key(int code);
// A keypad key of kitty's that types a character; 0 if code is none.
uint8_t kitty_keypad_char(int code);
// Whether the table above is sorted by code (it is searched by halving).
bool kitty_table_sorted();

}  // namespace host::terminal
