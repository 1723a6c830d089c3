// What complete sequences mean: keys, text, mouse reports, modifier changes
// and the replies to the start-up queries.
#include <algorithm>
#include <cstring>

#include "host/common/cp437.h"
#include "host/terminal/input_parser.h"
#include "host/terminal/sequence_params.h"

namespace host::terminal {

using pc_keyboard::ModifierEvent;
using pc_keyboard::ModifierKey;
using pc_keyboard::ModifierStep;

namespace {

// Control characters arrive as keys, never as typed text.
constexpr char32_t kFirstPrintable = 0x20, kDelete = 0x7F;
constexpr char32_t kFirstNonAscii = 0x80;

// The key a final byte names after CSI and after SS3, with the sequence's
// own modifiers (kOwnMods) or with fixed ones; Key::None where it names none.
constexpr uint8_t kOwnMods = 0xFF;
struct FinalKey {
  char final_byte;
  Key csi;
  uint8_t csi_mods;
  Key ss3;
  uint8_t ss3_mods;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', Key::Up, kOwnMods, Key::Up, kOwnMods},
    {'B', Key::Down, kOwnMods, Key::Down, kOwnMods},
    {'C', Key::Right, kOwnMods, Key::Right, kOwnMods},
    {'D', Key::Left, kOwnMods, Key::Left, kOwnMods},
    {'H', Key::Home, kOwnMods, Key::Home, kOwnMods},
    {'F', Key::End, kOwnMods, Key::End, kOwnMods},
    {'E', Key::KeypadCenter, kOwnMods, Key::KeypadCenter, kOwnMods},
    {'G', Key::KeypadCenter, kOwnMods, Key::None, 0},
    {'P', Key::F1, kOwnMods, Key::F1, kOwnMods},
    {'Q', Key::F2, kOwnMods, Key::F2, kOwnMods},
    {'R', Key::F3, kOwnMods, Key::F3, kOwnMods},
    {'S', Key::F4, kOwnMods, Key::F4, kOwnMods},
    {'M', Key::None, 0, Key::Enter, kOwnMods},  // the keypad in application mode
    {'Z', Key::Tab, kModShift, Key::None, 0},
    // rxvt: Shift+arrows after CSI, Ctrl+arrows after SS3.
    {'a', Key::Up, kModShift, Key::Up, kModCtrl},
    {'b', Key::Down, kModShift, Key::Down, kModCtrl},
    {'c', Key::Right, kModShift, Key::Right, kModCtrl},
    {'d', Key::Left, kModShift, Key::Left, kModCtrl},
};

const FinalKey* final_key(char f) {
  for (const FinalKey& k : kFinalKeys)
    if (k.final_byte == f) return &k;
  return nullptr;
}

// The keypad's characters in application mode: SS3 j..y, and SS3 X for '='.
constexpr char kFirstKeypadFinal = 'j', kLastKeypadFinal = 'y';
constexpr const char* kKeypadText = "*+,-./0123456789";
constexpr char kKeypadEqualsFinal = 'X';

// Final bytes that end key events under the kitty protocol, whose modifier
// field then tells every modifier held.
constexpr const char* kKittyKeyFinals = "u~ABCDHFEPQRSZ";

// rxvt ends modified editing keys with a final byte of its own instead of a
// modifier field ("CSI 3$" is Shift+Delete).
struct RxvtFinal {
  char final_byte;
  uint8_t mods;
};
constexpr RxvtFinal kRxvtFinals[] = {{'$', kModShift}, {'^', kModCtrl}, {'@', kModCtrl | kModShift}};

// Shift+function keys as "CSI n ~", n from 25 (27 and 30 are unused): the
// function key's number on the Linux console and on rxvt.
constexpr int kFirstShiftedFn = 25, kLastShiftedFn = 34;
constexpr int kLinuxShiftedFn[10] = {1, 2, 0, 3, 4, 0, 5, 6, 7, 8};
constexpr int kRxvtShiftedFn[10] = {3, 4, 0, 5, 6, 0, 7, 8, 9, 10};
// rxvt's Shift+F11 and Shift+F12 are "CSI 23$" and "CSI 24$".
constexpr int kRxvtShiftF11 = 23, kRxvtShiftF12 = 24;

constexpr int kSyncOutputMode = 2026;

// kitty's numbers of the modifier and lock keys.
struct KittyModifier {
  int code;
  ModifierKey key;
};
constexpr KittyModifier kKittyModifiers[] = {
    {57441, ModifierKey::LeftShift}, {57442, ModifierKey::LeftCtrl},  {57443, ModifierKey::LeftAlt},
    {57447, ModifierKey::RightShift}, {57448, ModifierKey::RightCtrl}, {57449, ModifierKey::RightAlt},
};
struct KittyLock {
  int code;
  uint8_t bit;
};
constexpr KittyLock kKittyLocks[] = {{57358, kCapsLock}, {57359, kScrollLock}, {57360, kNumLock}};
constexpr int kKittyPrivateUse = 57344;  // keys without text (F13..., media) from here
constexpr int kKittyCapsLockMod = 64;    // in the modifier field, less one

// Mouse button fields: bits for motion, the wheel and the extra buttons; the
// low two bits number the button, 3 meaning a release of unknown button.
constexpr int kMouseMotion = 32, kMouseWheel = 64, kMouseExtra = 128;
constexpr int kMouseButtonBits = 3, kMouseNoButton = 3;
constexpr int kX10Offset = 32;  // the byte form adds it to each number
// Terminals count left, middle, right; the PC's mouse left, right, middle.
constexpr int kPcButton[3] = {0, 2, 1};

}  // namespace

void InputParser::dispatch_csi(const SequenceParams& p, char f, Events& out) {
  if (p.prefix == '?') {
    if (f == 'u') {
      kitty_flags_reply_ = std::max(0, p.get(0));
      if (!da1_seen_) kitty_before_da1_ = true;
    } else if (f == 'c') {
      da1_seen_ = true;
    } else if (f == 'y' && p.intermediates == "$" && p.get(0) == kSyncOutputMode) {
      sync_reply_ = std::max(0, p.get(1));
    }
    return;
  }
  if (p.prefix == '<') {
    if ((f == 'M' || f == 'm') && p.intermediates.empty()) mouse_sgr(p, f == 'M', out);
    return;
  }
  if (p.prefix || !p.intermediates.empty()) return;  // other replies (DA2 and the like)

  int m = p.get(1);
  uint8_t mods = SequenceParams::mods_of(m);
  int event = p.get_or(1, kPressEvent, 1);
  // Under the protocol every key event tells the modifiers held (none when
  // absent); a letter-ended key has no number but 1 before them, so with
  // another it is a report ("CSI 12;40R"), not a key.
  bool is_key = f == 'u' || f == '~' || p.get(0) <= 1;
  if (kitty_ && is_key && strchr(kKittyKeyFinals, f)) modifier(ModifierEvent::report(uint8_t(m > 0 ? m - 1 : 0)), out);
  switch (f) {
    case 'u': kitty_key(p, out); return;
    case '~': case '^': case '@': case '$': editing_key(p, f, mods, event, out); return;
    case 'I': return;  // focus in
    case 'O': modifier(ModifierEvent::focus_out(), out); return;
    default: break;
  }
  // "CSI r;c R" is a cursor report, which we never ask for; a bare "CSI R"
  // is F3 (older kitty under its protocol), "CSI 1;m R" F3 with modifiers.
  if (f == 'R' && !(p.fields.size() == 1 && p.get(0) < 0) && !(p.get(0) == 1 && m > 0)) return;
  const FinalKey* k = final_key(f);
  if (!k || k->csi == Key::None) return;
  if (k->csi_mods == kOwnMods) key(k->csi, mods, event, out);
  else key(k->csi, k->csi_mods, kPressEvent, out);
}

void InputParser::dispatch_ss3(char f, uint8_t mods, Events& out) {
  if (const FinalKey* k = final_key(f); k && k->ss3 != Key::None) {
    key(k->ss3, k->ss3_mods == kOwnMods ? mods : k->ss3_mods, kPressEvent, out);
  } else if (f == kKeypadEqualsFinal) {
    text('=', out);
  } else if (f >= kFirstKeypadFinal && f <= kLastKeypadFinal) {
    text(char32_t(kKeypadText[f - kFirstKeypadFinal]), out);
  }
}

// "CSI n ~" and rxvt's forms of it.
void InputParser::editing_key(const SequenceParams& p, char f, uint8_t mods, int event, Events& out) {
  int n = p.get(0);
  for (const RxvtFinal& r : kRxvtFinals)
    if (r.final_byte == f) {
      if (!rxvt_) return;
      mods |= r.mods;
    }
  Key k = tilde_key(n);
  if (k == Key::None && n >= kFirstShiftedFn && n <= kLastShiftedFn) {
    int fn = (rxvt_ ? kRxvtShiftedFn : kLinuxShiftedFn)[n - kFirstShiftedFn];
    if (fn) {
      k = Key(int(Key::F1) + fn - 1);
      mods |= kModShift;
    }
  }
  if (rxvt_ && f == '$' && (n == kRxvtShiftF11 || n == kRxvtShiftF12)) k = n == kRxvtShiftF11 ? Key::F11 : Key::F12;
  if (k != Key::None) key(k, mods, event, out);
}

void InputParser::kitty_key(const SequenceParams& p, Events& out) {
  int code = p.get(0);
  int shifted = p.get(0, 1);
  int m = p.get_or(1, 1) - 1;
  if (m < 0) m = 0;
  int event = p.get_or(1, kPressEvent, 1);
  bool press = event != kReleaseEvent;
  uint8_t mods = uint8_t(m & 7);
  // A modifier key's own bit in the field shows the state after the event
  // in newer kitty and before it in older ones (0.26): only the event type
  // is sure for the key itself.
  for (const KittyModifier& k : kKittyModifiers)
    if (k.code == code) {
      modifier(press ? ModifierEvent::press(k.key) : ModifierEvent::release(k.key), out);
      return;
    }
  // The locks toggle on their press only, as the BIOS does.
  for (const KittyLock& k : kKittyLocks)
    if (k.code == code) {
      if (event == kPressEvent) out.push_back(InputEvent::shift(0, 0, k.bit));
      return;
    }
  if (!press) return;
  Key k = kitty_functional_key(code);
  if (k != Key::None) {
    key(k, mods, event, out);
    return;
  }
  if (uint8_t pad = kitty_keypad_char(code)) {
    text(pad, out);
    return;
  }
  if (code < int(kFirstPrintable) || code >= kKittyPrivateUse) return;
  if (mods & (kModCtrl | kModAlt)) {
    if (code < int(kFirstNonAscii)) {
      BiosKey b = bios_char(uint8_t(code), mods & (kModCtrl | kModAlt));
      if (b.valid()) out.push_back(InputEvent::key(b.ch, b.scan));
    }
    return;
  }
  char32_t cp = char32_t(code);
  int t = p.get(2);
  if (t > 0) {
    cp = char32_t(t);
  } else if ((mods & kModShift) && shifted > 0) {
    cp = char32_t(shifted);
  } else {
    bool upper = (mods & kModShift) != 0;
    if (m & kKittyCapsLockMod) upper = !upper;
    if (upper && cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
  }
  text(cp, out);
}

void InputParser::mouse_sgr(const SequenceParams& p, bool press, Events& out) {
  int cb = p.get_or(0, 0), x = std::max(1, p.get_or(1, 1)), y = std::max(1, p.get_or(2, 1));
  int b = cb & kMouseButtonBits;
  if ((cb & (kMouseMotion | kMouseWheel | kMouseExtra)) || b == kMouseNoButton) {
    out.push_back(InputEvent::mouse(x - 1, y - 1));
    return;
  }
  out.push_back(InputEvent::mouse(x - 1, y - 1, kPcButton[b], press));
}

void InputParser::mouse_x10(uint8_t b, uint8_t xb, uint8_t yb, Events& out) {
  int cb = b - kX10Offset, x = std::max(1, xb - kX10Offset), y = std::max(1, yb - kX10Offset);
  if (cb < 0 || (cb & (kMouseMotion | kMouseWheel))) {
    out.push_back(InputEvent::mouse(x - 1, y - 1));
    return;
  }
  int bit = cb & kMouseButtonBits;
  if (bit == kMouseNoButton) {  // a release that does not say of which button
    if (last_button_ >= 0) out.push_back(InputEvent::mouse(x - 1, y - 1, last_button_, false));
    else out.push_back(InputEvent::mouse(x - 1, y - 1));
    last_button_ = -1;
    return;
  }
  last_button_ = kPcButton[bit];
  out.push_back(InputEvent::mouse(x - 1, y - 1, last_button_, true));
}

void InputParser::key(Key k, uint8_t mods, int event, Events& out) {
  if (event == kReleaseEvent) return;  // releases of ordinary keys are not keys
  if (!mods && !kitty_) mods = legacy_mods_;
  if (stand_in_for(k, mods, out)) return;
  append_key_events(k, mods, out);
}

void InputParser::text(char32_t cp, Events& out) {
  if (cp < kFirstPrintable || cp == kDelete) return;
  int ch = common::unicode_to_cp437(cp);
  if (ch < 0) {
    out.push_back(InputEvent::refused());
    return;
  }
  uint8_t scan = ch < int(kFirstNonAscii) ? scan_of_ascii(uint8_t(ch)) : 0;
  out.push_back(InputEvent::key(uint8_t(ch), scan));
}

// Stand-ins raise a bit and drop it again, as a press and release would.
void InputParser::tap(uint8_t bit, Events& out) {
  out.push_back(InputEvent::shift(bit, 0));
  out.push_back(InputEvent::shift(0, bit));
}

namespace {

// The stand-in chords: Ctrl+arrows, and Alt+letters.
struct StandInKey {
  Key key;
  uint8_t bit;
};
constexpr StandInKey kStandInKeys[] = {
    {Key::Left, kLeftShift}, {Key::Right, kRightShift}, {Key::Up, kCtrl}, {Key::Down, kAlt}};
struct StandInLetter {
  char letter;
  uint8_t bit;
  bool toggles;
};
constexpr StandInLetter kStandInLetters[] = {
    {'r', kRightShift, false}, {'l', kLeftShift, false}, {'c', kCtrl, false},
    {'a', kAlt, false},        {'m', kCapsLock, true},
};
constexpr uint8_t kLowerCaseBit = 0x20;

}  // namespace

bool InputParser::stand_in_for(Key k, uint8_t mods, Events& out) {
  if (!stand_ins_ || mods != kModCtrl) return false;
  for (const StandInKey& s : kStandInKeys)
    if (s.key == k) {
      tap(s.bit, out);
      return true;
    }
  return false;
}

bool InputParser::stand_in_for_alt(uint8_t c, Events& out) {
  if (!stand_ins_) return false;
  for (const StandInLetter& s : kStandInLetters)
    if (s.letter == char(c | kLowerCaseBit)) {
      if (s.toggles) out.push_back(InputEvent::shift(0, 0, s.bit));
      else tap(s.bit, out);
      return true;
    }
  return false;
}

void InputParser::modifier(ModifierEvent e, Events& out) {
  ModifierStep step = pc_keyboard::next(modifiers_, e);
  modifiers_ = step.state;
  if (step.change) out.push_back(*step.change);
}

}  // namespace host::terminal
