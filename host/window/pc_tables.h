#pragma once
// The tables the window shares with the other bindings: code page 437, UTF-8,
// the VGA colours and the PC keyboard. The one place this binding reaches for them.
#include "host/common/cp437.h"
#include "host/common/utf8.h"
#include "host/common/vga_colours.h"
#include "host/pc_keyboard/bios_keys.h"
#include "host/pc_keyboard/modifier_state.h"

namespace host::window {

using host::common::append_utf8;
using host::common::cp437_glyph;
using host::common::kVgaColours;
using host::common::next_code_point;
using host::common::unicode_to_cp437;
using host::pc_keyboard::BiosKey;
using host::pc_keyboard::Key;
using host::pc_keyboard::append_key_events;
using host::pc_keyboard::bios_char;
using host::pc_keyboard::scan_of_ascii;
using host::pc_keyboard::kModAlt;
using host::pc_keyboard::kModCtrl;
using host::pc_keyboard::kModShift;
using host::pc_keyboard::ModifierEvent;
using host::pc_keyboard::ModifierKey;
using host::pc_keyboard::ModifierState;

}  // namespace host::window
