/*
 * Turns key presses into the pair the PC BIOS would return, a character and a scan code. Named
 * keys go through bios_key, which searches a table with a column per modifier, and
 * append_key_events wraps the result as input events. Typed characters go through bios_char, which
 * takes scan codes from a US-layout table by way of scan_of_ascii. In both paths Alt outranks
 * Ctrl, and a pair of two zeros means there is no key to deliver.
 */
#include "host/pc_keyboard/bios_keys.h"

namespace host::pc_keyboard {
namespace {

// BIOS scan codes of the extended keys: plain, Shift, Ctrl, Alt.
struct ExtendedCodes {
  Key key;
  uint8_t ch;  // character of the plain key (Enter, Tab...), 0 for extended keys
  uint8_t plain, shift, ctrl, alt;
  // shift_ch is sent as it stands, so it must be 0 for extended keys; ctrl_ch is read only when ch
  // is nonzero.
  uint8_t shift_ch, ctrl_ch;
};

// A zero code with a zero character makes the combination undeliverable, as Alt with KeypadCenter
// shows.
constexpr ExtendedCodes kExtended[] = {
    {Key::F1, 0, 0x3B, 0x54, 0x5E, 0x68, 0, 0},   {Key::F2, 0, 0x3C, 0x55, 0x5F, 0x69, 0, 0},
    {Key::F3, 0, 0x3D, 0x56, 0x60, 0x6A, 0, 0},   {Key::F4, 0, 0x3E, 0x57, 0x61, 0x6B, 0, 0},
    {Key::F5, 0, 0x3F, 0x58, 0x62, 0x6C, 0, 0},   {Key::F6, 0, 0x40, 0x59, 0x63, 0x6D, 0, 0},
    {Key::F7, 0, 0x41, 0x5A, 0x64, 0x6E, 0, 0},   {Key::F8, 0, 0x42, 0x5B, 0x65, 0x6F, 0, 0},
    {Key::F9, 0, 0x43, 0x5C, 0x66, 0x70, 0, 0},   {Key::F10, 0, 0x44, 0x5D, 0x67, 0x71, 0, 0},
    {Key::F11, 0, 0x85, 0x87, 0x89, 0x8B, 0, 0},  {Key::F12, 0, 0x86, 0x88, 0x8A, 0x8C, 0, 0},
    {Key::Home, 0, 0x47, 0x47, 0x77, 0x97, 0, 0}, {Key::Up, 0, 0x48, 0x48, 0x8D, 0x98, 0, 0},
    {Key::PgUp, 0, 0x49, 0x49, 0x84, 0x99, 0, 0}, {Key::Left, 0, 0x4B, 0x4B, 0x73, 0x9B, 0, 0},
    {Key::Right, 0, 0x4D, 0x4D, 0x74, 0x9D, 0, 0}, {Key::End, 0, 0x4F, 0x4F, 0x75, 0x9F, 0, 0},
    {Key::Down, 0, 0x50, 0x50, 0x91, 0xA0, 0, 0}, {Key::PgDn, 0, 0x51, 0x51, 0x76, 0xA1, 0, 0},
    {Key::Insert, 0, 0x52, 0x52, 0x92, 0xA2, 0, 0}, {Key::Delete, 0, 0x53, 0x53, 0x93, 0xA3, 0, 0},
    {Key::Enter, 0x0D, 0x1C, 0x1C, 0x1C, 0x1C, 0x0D, 0x0A},
    {Key::Tab, 0x09, 0x0F, 0x0F, 0x94, 0xA5, 0x00, 0x00},
    {Key::Backspace, 0x08, 0x0E, 0x0E, 0x0E, 0x0E, 0x08, 0x7F},
    {Key::Esc, 0x1B, 0x01, 0x01, 0x01, 0x01, 0x1B, 0x1B},
    {Key::KeypadCenter, 0, 0x4C, 0x4C, 0x8F, 0, 0, 0},
};

// Scan codes of the US layout, indexed by ASCII 0x20..0x7E.
constexpr uint8_t kAsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // sp..'/'
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,                                      // 0..9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                                                        // :..@
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                    // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                    // N..Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                                              // [..`
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                    // a..m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                    // n..z
    0x1A, 0x2B, 0x1B, 0x29,                                                                          // {..~
};

// Alt with a digit row key has its own scan codes on the PC (Alt+1 = 78h ...).
uint8_t alt_scan(uint8_t c) {
  // Alt+3 gives 0x78 + 2 = 0x7A.
  if (c >= '1' && c <= '9') return uint8_t(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  // Other characters keep the scan code of their key, and 0 from here makes bios_char report no
  // key.
  return scan_of_ascii(c);
}

}  // namespace

BiosKey bios_key(Key key, uint8_t mods) {
  for (const ExtendedCodes& e : kExtended) {
    if (e.key != key) continue;
    // Alt never yields a character, not even for Enter or Tab, so programs must tell these keys by
    // scan code.
    if (mods & kModAlt) return {0, e.alt};
    if (mods & kModCtrl) {
      // Ctrl+Enter gives {0x0A, 0x1C}, while Ctrl+Tab has a zero ctrl_ch and gives {0, 0x94}.
      if (e.ch) return {e.ctrl_ch, e.ctrl};
      return {0, e.ctrl};
    }
    if (mods & kModShift) return {e.shift_ch, e.shift};
    return {e.ch, e.plain};
  }
  return {};
}

void append_key_events(Key key, uint8_t mods, std::vector<InputEvent>& out) {
  BiosKey b = bios_key(key, mods);
  // Returning here also keeps a combination without a code from reaching the Insert flip below.
  if (!b.valid()) return;
  out.push_back(InputEvent::key(b.ch, b.scan));
  // The BIOS keeps the Insert state itself, flipping it on every Insert.
  if (key == Key::Insert && !(mods & (kModShift | kModCtrl | kModAlt)))
    out.push_back(InputEvent::shift(0, 0, kInsert));
}

BiosKey bios_char(uint8_t ch, uint8_t mods) {
  if (ch == ' ' && (mods & kModAlt)) return {0, 0x39};
  if (mods & kModAlt) {
    uint8_t s = alt_scan(ch);
    return s ? BiosKey{0, s} : BiosKey{};
  }
  // Ctrl+c is raised to 'C' (0x43), becomes control code 0x43 - 0x40 = 3 and keeps the scan code
  // 0x2E.
  if (mods & kModCtrl) {
    uint8_t c = ch;
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 32);
    if (c >= '@' && c <= '_') {
      if (c == '@') return {0, 0x03};  // Ctrl+2 on the PC
      return {uint8_t(c - '@'), scan_of_ascii(c)};
    }
    if (c == ' ') return {0x20, 0x39};
    // Ctrl with a digit or other character outside '@' to '_' has no code here.
    return {};
  }
  // Shift needs no case, since ch is already the shifted character. A byte above 0x7E has scan
  // code 0 but stays valid through its character.
  return {ch, scan_of_ascii(ch)};
}

uint8_t scan_of_ascii(uint8_t c) {
  // The bounds guard the 95-entry table: 'A' (0x41) reads index 33, which holds 0x1E.
  if (c < 0x20 || c > 0x7E) return 0;
  return kAsciiScan[c - 0x20];
}

}  // namespace host::pc_keyboard
