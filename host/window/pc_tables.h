#pragma once
// The tables the window shares with the other bindings: code page 437, UTF-8,
// the VGA colours and the terminal's BIOS codes of keys. The one place this binding reaches for them.
#include "host/common/cp437.h"
#include "host/common/utf8.h"
#include "host/common/vga_colours.h"
#include "host/terminal/keys.h"

namespace host::window {

using host::common::append_utf8;
using host::common::cp437_glyph;
using host::common::kVgaColours;
using host::common::next_code_point;
using host::common::unicode_to_cp437;
using host::terminal::BiosKey;
using host::terminal::Key;
using host::terminal::append_key_events;
using host::terminal::bios_char;
using host::terminal::scan_of_ascii;
using host::terminal::kModAlt;
using host::terminal::kModCtrl;
using host::terminal::kModShift;

}  // namespace host::window
