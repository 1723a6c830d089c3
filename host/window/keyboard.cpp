/*
 * Turns SDL key codes and typed UTF-8 into input events appended to the caller's vector. A key is
 * tried as a modifier, a lock key, a named key and last a Ctrl or Alt chord; a plain printable key
 * gives nothing here, since its character arrives through text(). The held modifiers and lock bits
 * persist between calls and decide what the keypad means and whether text is ignored. A chord made
 * with right Alt alone is parked until text() confirms or replaces it, so flush() has to follow
 * each batch of events to send one that no text claimed.
 */
#include "host/window/keyboard.h"

#include "host/window/pc_tables.h"

namespace host::window {
namespace {

struct NamedKey {
  SDL_Keycode sym;
  Key key;
};

// Keys without text; the keypad's digits are here for Num Lock off.
constexpr NamedKey kNamed[] = {
    {SDLK_F1, Key::F1},         {SDLK_F2, Key::F2},         {SDLK_F3, Key::F3},         {SDLK_F4, Key::F4},
    {SDLK_F5, Key::F5},         {SDLK_F6, Key::F6},         {SDLK_F7, Key::F7},         {SDLK_F8, Key::F8},
    {SDLK_F9, Key::F9},         {SDLK_F10, Key::F10},       {SDLK_F11, Key::F11},       {SDLK_F12, Key::F12},
    {SDLK_HOME, Key::Home},     {SDLK_UP, Key::Up},         {SDLK_PAGEUP, Key::PgUp},   {SDLK_LEFT, Key::Left},
    {SDLK_RIGHT, Key::Right},   {SDLK_END, Key::End},       {SDLK_DOWN, Key::Down},     {SDLK_PAGEDOWN, Key::PgDn},
    {SDLK_INSERT, Key::Insert}, {SDLK_DELETE, Key::Delete}, {SDLK_RETURN, Key::Enter},  {SDLK_KP_ENTER, Key::Enter},
    {SDLK_TAB, Key::Tab},       {SDLK_BACKSPACE, Key::Backspace}, {SDLK_ESCAPE, Key::Esc},
};

// Searched only while Num Lock is off. With it on these keys map to Key::None, and as SDL's keypad
// codes lie above 0x7F the chord branch of key() passes them over too, leaving the digits to
// text().
constexpr NamedKey kKeypad[] = {
    {SDLK_KP_7, Key::Home}, {SDLK_KP_8, Key::Up},           {SDLK_KP_9, Key::PgUp},   {SDLK_KP_4, Key::Left},
    {SDLK_KP_5, Key::KeypadCenter}, {SDLK_KP_6, Key::Right}, {SDLK_KP_1, Key::End},   {SDLK_KP_2, Key::Down},
    {SDLK_KP_3, Key::PgDn}, {SDLK_KP_0, Key::Insert},       {SDLK_KP_PERIOD, Key::Delete},
};

struct NamedModifier {
  SDL_Keycode sym;
  ModifierKey key;
};

constexpr NamedModifier kModifiers[] = {
    {SDLK_LSHIFT, ModifierKey::LeftShift}, {SDLK_RSHIFT, ModifierKey::RightShift},
    {SDLK_LCTRL, ModifierKey::LeftCtrl},   {SDLK_RCTRL, ModifierKey::RightCtrl},
    {SDLK_LALT, ModifierKey::LeftAlt},     {SDLK_RALT, ModifierKey::RightAlt},
};

const NamedModifier* modifier_of(SDL_Keycode sym) {
  for (const NamedModifier& m : kModifiers)
    if (m.sym == sym) return &m;
  return nullptr;
}

// Right Alt alone of the Ctrl and Alt keys: AltGr where the layout has one.
bool only_right_alt(const ModifierState& m) {
  return m.down(ModifierKey::RightAlt) && !m.down(ModifierKey::LeftAlt) && !m.down(ModifierKey::LeftCtrl) &&
         !m.down(ModifierKey::RightCtrl);
}

Key named(SDL_Keycode sym, bool num_lock) {
  for (const NamedKey& k : kNamed)
    if (k.sym == sym) return k.key;
  if (!num_lock)
    for (const NamedKey& k : kKeypad)
      if (k.sym == sym) return k.key;
  return Key::None;
}

}  // namespace

uint8_t Keyboard::mods() const {
  const uint8_t held = modifiers_.held();
  uint8_t m = 0;
  if (held & (kLeftShift | kRightShift)) m |= kModShift;
  if (held & kCtrl) m |= kModCtrl;
  if (held & kAlt) m |= kModAlt;
  return m;
}

// Each bit on its own, so that the program sees every change.
void Keyboard::step(ModifierEvent event, std::vector<InputEvent>& out) {
  pc_keyboard::ModifierStep s = pc_keyboard::next(modifiers_, event);
  // Stored before the early return, so that a step which changes no shift bit still updates the
  // state the next one starts from.
  modifiers_ = s.state;
  if (!s.change) return;
  // Shifting 0x80 left and cutting it to eight bits gives 0, which ends the loop after the top
  // bit.
  for (uint8_t bit = 1; bit; bit = uint8_t(bit << 1)) {
    if (s.change->set & bit) out.push_back(InputEvent::shift(bit, 0));
    if (s.change->clear & bit) out.push_back(InputEvent::shift(0, bit));
  }
}

void Keyboard::key(SDL_Keycode sym, bool down, bool repeat, std::vector<InputEvent>& out) {
  if (const NamedModifier* m = modifier_of(sym)) {
    step(down ? ModifierEvent::press(m->key) : ModifierEvent::release(m->key), out);
    return;
  }
  uint8_t lock = sym == SDLK_CAPSLOCK ? kCapsLock : sym == SDLK_NUMLOCKCLEAR ? kNumLock : sym == SDLK_SCROLLLOCK ? kScrollLock : 0;
  if (lock) {
    // The typematic repeat is ignored, or a held lock key would flip back and forth. locks_ flips
    // along with the event sent, so sync_locks() later finds no false difference.
    if (down && !repeat) {
      out.push_back(InputEvent::shift(0, 0, lock));
      locks_ ^= lock;
    }
    return;
  }
  if (!down) return;
  uint8_t m = mods();
  Key k = named(sym, locks_ & kNumLock);
  if (k != Key::None) {
    append_key_events(k, m, out);
    return;
  }
  // With Ctrl or Alt a key types no text: its code is the key's own.
  if ((m & (kModCtrl | kModAlt)) && sym >= 0x20 && sym < 0x7F) {
    // Only one chord can be parked, so an earlier one goes out before this key can overwrite it,
    // which also keeps the typing order.
    flush(out);
    BiosKey b = bios_char(uint8_t(sym), m & (kModCtrl | kModAlt));
    if (!b.valid()) return;
    if (only_right_alt(modifiers_)) {
      chord_waiting_ = true;
      chord_sym_ = sym;
      chord_ = InputEvent::key(b.ch, b.scan);
      return;
    }
    out.push_back(InputEvent::key(b.ch, b.scan));
  }
}

void Keyboard::flush(std::vector<InputEvent>& out) {
  if (chord_waiting_) out.push_back(chord_);
  chord_waiting_ = false;
}

void Keyboard::text(const char* utf8, std::vector<InputEvent>& out) {
  if (chord_waiting_) {
    chord_waiting_ = false;
    char32_t c = char32_t(chord_sym_);
    // Text that is just the key's own letter means the layout gives right Alt no character of its
    // own. For the Q key, "q" or "Q" (0x71 - 32 = 0x51) sends the chord, while "@" drops it and is
    // sent as typed text below.
    bool same = utf8[0] && !utf8[1] && (char32_t(utf8[0]) == c || (c >= 'a' && c <= 'z' && char32_t(utf8[0]) == c - 32));
    if (same) {
      out.push_back(chord_);
      return;
    }
  } else if (modifiers_.held() & (kCtrl | kAlt)) {
    // Ctrl and Alt chords were keys already (some layouts still send their text).
    return;
  }
  const std::string_view s(utf8);
  for (size_t i = 0; i < s.size();) {
    int32_t cp = next_code_point(s, i);
    int ch = cp < 0 ? -1 : unicode_to_cp437(char32_t(cp));
    if (ch < 0) {
      out.push_back(InputEvent::refused());  // the page lacks it: a tone, never a silent drop
      continue;
    }
    // Only the ASCII half has a key to look up; characters from 0x80 up go out with scan code 0.
    uint8_t scan = ch < 0x80 ? scan_of_ascii(uint8_t(ch)) : 0;
    out.push_back(InputEvent::key(uint8_t(ch), scan));
  }
}

void Keyboard::sync_locks(bool caps, bool num, bool scroll, std::vector<InputEvent>& out) {
  uint8_t now = uint8_t((caps ? kCapsLock : 0) | (num ? kNumLock : 0) | (scroll ? kScrollLock : 0));
  uint8_t differ = now ^ locks_;
  // Only the differing locks are toggled: with Num Lock already in locks_ and the host reporting
  // Caps and Num, one Caps toggle is sent.
  for (uint8_t bit : {kScrollLock, kNumLock, kCapsLock})
    if (differ & bit) out.push_back(InputEvent::shift(0, 0, bit));
  locks_ = now;
}

// Without this a Shift released in another window would stay held here. The lock bits are left
// alone, as sync_locks() corrects those.
void Keyboard::release_all(std::vector<InputEvent>& out) { step(ModifierEvent::focus_out(), out); }

}  // namespace host::window
