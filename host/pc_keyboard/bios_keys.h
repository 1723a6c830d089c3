#pragma once
#include <cstdint>
#include <vector>

#include "host/api/input.h"

namespace host::pc_keyboard {

// Keys that are not text, in one canonical form whatever named them (a
// terminal's sequence, a window's key code).
enum class Key : uint8_t {
  None,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PgUp, Left, Right, End, Down, PgDn, Insert, Delete,
  Enter, Tab, Backspace, Esc, KeypadCenter,
};

// Modifier bits as terminals number them (the parameter minus one).
enum Mod : uint8_t { kModShift = 1, kModAlt = 2, kModCtrl = 4 };

struct BiosKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool valid() const { return ch || scan; }
};

// The BIOS (character, scan code) of a key with modifiers; {0, 0} when the
// PC keyboard has no code for the combination.
BiosKey bios_key(Key key, uint8_t mods);

// The events of one press of a key: its BIOS code, and Insert's flip of the
// BIOS Insert state. Nothing where the PC keyboard has no code for it.
void append_key_events(Key key, uint8_t mods, std::vector<InputEvent>& out);

// The BIOS code of a typed character (code page 437 byte) with Ctrl or Alt.
BiosKey bios_char(uint8_t ch, uint8_t mods);

// The scan code of the US-layout key that types ASCII character c, or 0.
uint8_t scan_of_ascii(uint8_t c);

}  // namespace host::pc_keyboard
