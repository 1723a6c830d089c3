#pragma once
// The tables the window shares with the terminal binding: code page 437 and
// the BIOS codes of keys. The one place this binding reaches for them.
#include "host/terminal/cp437.h"
#include "host/terminal/keys.h"

namespace host::window {

using host::terminal::cp437_to_unicode;
using host::terminal::unicode_to_cp437;
using host::terminal::append_utf8;
using host::terminal::BiosKey;
using host::terminal::Key;
using host::terminal::bios_char;
using host::terminal::bios_key;
using host::terminal::scan_of_ascii;
using host::terminal::kModAlt;
using host::terminal::kModCtrl;
using host::terminal::kModShift;

}  // namespace host::window
