#include "host/terminal/input_parser.h"

#include <algorithm>
#include <cstring>

#include "host/common/cp437.h"
#include "host/common/utf8.h"

namespace host::terminal {

namespace {
constexpr char kEsc = 0x1B;

// Control characters arrive as keys, never as typed text.
constexpr char32_t kFirstPrintable = 0x20, kDelete = 0x7F;

// Shift-state bits of the BIOS byte.
constexpr uint8_t kBiosShifts = kRightShift | kLeftShift;
constexpr uint8_t kBiosHeld = kRightShift | kLeftShift | kCtrl | kAlt;

}  // namespace

// Parameters of a control sequence: fields split by ';', sub-fields by ':'.
struct InputParser::Params {
  char prefix = 0;  // '<', '=', '>' or '?'
  std::string intermediates;
  std::vector<std::vector<int>> fields;

  // -1 where the field or sub-field is absent or empty.
  int get(size_t field, size_t sub = 0) const {
    if (field >= fields.size() || sub >= fields[field].size()) return -1;
    return fields[field][sub];
  }
  int get_or(size_t field, int fallback, size_t sub = 0) const {
    int v = get(field, sub);
    return v < 0 ? fallback : v;
  }
  static Params parse(std::string_view text) {
    Params p;
    if (!text.empty() && text[0] >= 0x3C && text[0] <= 0x3F) {
      p.prefix = text[0];
      text.remove_prefix(1);
    }
    p.fields.emplace_back();
    p.fields.back().push_back(-1);
    for (char c : text) {
      std::vector<int>& f = p.fields.back();
      if (c >= '0' && c <= '9') {
        int& v = f.back();
        v = v < 0 ? 0 : v;
        if (v < 10000000) v = v * 10 + (c - '0');
      } else if (c == ':') {
        f.push_back(-1);
      } else if (c == ';') {
        p.fields.emplace_back();
        p.fields.back().push_back(-1);
      }
    }
    return p;
  }
};

void InputParser::feed(std::string_view bytes, Events& out) {
  if (bytes.empty()) return;
  buf_.append(bytes);
  waited_ms_ = 0;
  size_t i = 0;
  while (i < buf_.size()) {
    size_t n = parse_at(i, out);
    if (n == 0) break;
    i += n;
  }
  buf_.erase(0, i);
}

int InputParser::timeout_ms() const {
  if (buf_.empty()) return -1;
  int limit = (buf_.size() == 1 && buf_[0] == kEsc && !kitty_) ? esc_timeout_ms_ : kSequenceTimeoutMs;
  return std::max(0, limit - waited_ms_);
}

void InputParser::elapse(int ms, Events& out) {
  if (buf_.empty() || ms <= 0) return;
  waited_ms_ += ms;
  if (timeout_ms() == 0) flush_pending(out);
}

// What waited too long is what it looks like on its own: Esc, Alt+[ or Alt+O;
// any longer unfinished sequence or character is dropped.
void InputParser::flush_pending(Events& out) {
  if (buf_ == "\x1b") {
    key(Key::Esc, 0, 1, out);
  } else if (buf_.size() == 2 && buf_[0] == kEsc && (buf_[1] == '[' || buf_[1] == 'O')) {
    BiosKey k = bios_char(uint8_t(buf_[1]), kModAlt);
    out.push_back(InputEvent::key(k.ch, k.scan));
  }
  buf_.clear();
  waited_ms_ = 0;
}

size_t InputParser::parse_at(size_t i, Events& out) {
  uint8_t c = uint8_t(buf_[i]);
  if (skipping_) {
    // The rest of a sequence cut off for its length, up to its final byte.
    if (c >= 0x20 && c <= 0x3F) return 1;
    skipping_ = false;
    if (c >= 0x40 && c <= 0x7E) return 1;
  }
  if (c == kEsc) {
    if (i + 1 >= buf_.size()) return 0;
    char d = buf_[i + 1];
    if (d == '[') return parse_csi(i, out);
    if (d == 'O') return parse_ss3(i, out);
    if (d == kEsc) {
      key(Key::Esc, 0, 1, out);
      return 1;
    }
    return parse_alt(i, out);
  }
  switch (c) {
    case 0x0D: key(Key::Enter, 0, 1, out); return 1;
    case 0x0A: key(Key::Enter, kModCtrl, 1, out); return 1;
    case 0x09: key(Key::Tab, 0, 1, out); return 1;
    case 0x08: case 0x7F: key(Key::Backspace, 0, 1, out); return 1;
    default: break;
  }
  if (c < 0x20) {
    BiosKey k = bios_char(uint8_t(c + '@'), kModCtrl);
    if (k.valid()) out.push_back(InputEvent::key(k.ch, k.scan));
    return 1;
  }
  if (common::utf8_cut_short(buf_, i)) return 0;
  size_t next = i;
  int32_t cp = common::next_code_point(buf_, next);
  if (cp >= 0) text(char32_t(cp), out);
  return next - i;
}

size_t InputParser::parse_alt(size_t i, Events& out) {
  uint8_t d = uint8_t(buf_[i + 1]);
  if (d == 0x0D) {
    key(Key::Enter, kModAlt, 1, out);
    return 2;
  }
  if (d == 0x7F || d == 0x08) {
    key(Key::Backspace, kModAlt, 1, out);
    return 2;
  }
  if (d == 0x09) {
    key(Key::Tab, kModAlt, 1, out);
    return 2;
  }
  if (d < 0x20) return 2;  // Ctrl+Alt+letter: the PC keyboard has no code for it
  if (common::utf8_cut_short(buf_, i + 1)) return 0;
  size_t next = i + 1;
  int32_t cp = common::next_code_point(buf_, next);
  if (cp < 0) return 2;
  if (cp < 0x80) {
    if (!stand_in_for_alt(uint8_t(cp), out)) {
      BiosKey k = bios_char(uint8_t(cp), kModAlt);
      if (k.valid()) out.push_back(InputEvent::key(k.ch, k.scan));
    }
  } else {
    text(char32_t(cp), out);
  }
  return next - i;
}

size_t InputParser::parse_csi(size_t i, Events& out) {
  size_t j = i + 2;
  if (j >= buf_.size()) return 0;
  // The Linux console's F1..F5: "CSI [ A" .. "CSI [ E".
  if (buf_[j] == '[') {
    if (j + 1 >= buf_.size()) return 0;
    char f = buf_[j + 1];
    if (f >= 'A' && f <= 'E') {
      key(Key(int(Key::F1) + (f - 'A')), 0, 1, out);
      return j + 2 - i;
    }
    return j + 1 - i;
  }
  // The byte-encoded mouse report of terminals without the SGR form.
  if (buf_[j] == 'M') {
    if (j + 3 >= buf_.size()) return 0;
    mouse_x10(uint8_t(buf_[j + 1]), uint8_t(buf_[j + 2]), uint8_t(buf_[j + 3]), out);
    return j + 4 - i;
  }
  size_t k = j;
  while (k < buf_.size() && buf_[k] >= 0x30 && buf_[k] <= 0x3F) ++k;
  size_t params_end = k;
  while (k < buf_.size() && buf_[k] >= 0x20 && buf_[k] <= 0x2F) {
    // rxvt ends Shift+editing keys with '$' ("CSI 3$"), which would otherwise
    // read as the start of an intermediate.
    if (rxvt_ && buf_[k] == '$' && (k + 1 >= buf_.size() || buf_[k + 1] != 'y')) break;
    ++k;
  }
  if (k >= buf_.size()) {
    if (k - i <= kMaxSequence) return 0;
    skipping_ = true;  // too long to be anything we know
    return k - i;
  }
  uint8_t f = uint8_t(buf_[k]);
  bool rxvt_dollar = rxvt_ && f == '$';
  if (!rxvt_dollar && (f < 0x40 || f > 0x7E)) return k - i;  // broken off by another byte: dropped
  if (k - i > kMaxSequence) return k + 1 - i;
  Params p = Params::parse(std::string_view(buf_).substr(j, params_end - j));
  p.intermediates = buf_.substr(params_end, k - params_end);
  dispatch_csi(p, char(f), out);
  return k + 1 - i;
}

size_t InputParser::parse_ss3(size_t i, Events& out) {
  size_t k = i + 2;
  while (k < buf_.size() && ((buf_[k] >= '0' && buf_[k] <= '9') || buf_[k] == ';')) ++k;
  if (k >= buf_.size()) return k - i > kMaxSequence ? k - i : 0;
  char f = buf_[k];
  if (uint8_t(f) < 0x40 || uint8_t(f) > 0x7E) return k - i;
  Params p = Params::parse(std::string_view(buf_).substr(i + 2, k - i - 2));
  // Modifiers, where a terminal sends them, are the last number ("SS3 2 P", "SS3 1;2P").
  int m = p.fields.back()[0];
  uint8_t mods = m > 1 ? uint8_t((m - 1) & 7) : 0;
  switch (f) {
    case 'A': key(Key::Up, mods, 1, out); break;
    case 'B': key(Key::Down, mods, 1, out); break;
    case 'C': key(Key::Right, mods, 1, out); break;
    case 'D': key(Key::Left, mods, 1, out); break;
    case 'H': key(Key::Home, mods, 1, out); break;
    case 'F': key(Key::End, mods, 1, out); break;
    case 'E': key(Key::KeypadCenter, mods, 1, out); break;
    case 'P': key(Key::F1, mods, 1, out); break;
    case 'Q': key(Key::F2, mods, 1, out); break;
    case 'R': key(Key::F3, mods, 1, out); break;
    case 'S': key(Key::F4, mods, 1, out); break;
    // rxvt: Ctrl+arrows.
    case 'a': key(Key::Up, kModCtrl, 1, out); break;
    case 'b': key(Key::Down, kModCtrl, 1, out); break;
    case 'c': key(Key::Right, kModCtrl, 1, out); break;
    case 'd': key(Key::Left, kModCtrl, 1, out); break;
    // The keypad in application mode.
    case 'M': key(Key::Enter, mods, 1, out); break;
    case 'X': text('=', out); break;
    default:
      if (f >= 'j' && f <= 'y') text(char32_t("*+,-./0123456789"[f - 'j']), out);
      break;
  }
  return k + 1 - i;
}

void InputParser::dispatch_csi(const Params& p, char f, Events& out) {
  if (p.prefix == '?') {
    if (f == 'u') {
      kitty_flags_reply_ = std::max(0, p.get(0));
      if (!da1_seen_) kitty_before_da1_ = true;
    } else if (f == 'c') {
      da1_seen_ = true;
    } else if (f == 'y' && p.intermediates == "$" && p.get(0) == 2026) {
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
  uint8_t mods = m > 1 ? uint8_t((m - 1) & 7) : 0;
  int event = p.get_or(1, 1, 1);
  // Under the protocol every key event tells the modifiers held (none when
  // absent); a letter-ended key has no number but 1 before them, so with
  // another it is a report ("CSI 12;40R"), not a key.
  bool is_key = f == 'u' || f == '~' || p.get(0) <= 1;
  if (kitty_ && is_key && strchr("u~ABCDHFEPQRSZ", f)) resync(uint8_t(m > 0 ? m - 1 : 0), out);
  switch (f) {
    case 'u': kitty_key(p, out); return;
    case '~': case '^': case '@': case '$': {
      int n = p.get(0);
      uint8_t rx = f == '$' ? kModShift : f == '^' ? kModCtrl : f == '@' ? kModCtrl | kModShift : 0;
      if (rx && !rxvt_) return;
      mods |= rx;
      Key k = tilde_key(n);
      if (k == Key::None && n >= 25 && n <= 34) {
        // Shift+function keys of the Linux console and of rxvt; 27 and 30 are unused.
        static constexpr int kLinux[10] = {1, 2, 0, 3, 4, 0, 5, 6, 7, 8};
        static constexpr int kRxvt[10] = {3, 4, 0, 5, 6, 0, 7, 8, 9, 10};
        int fn = (rxvt_ ? kRxvt : kLinux)[n - 25];
        if (fn) {
          k = Key(int(Key::F1) + fn - 1);
          mods |= kModShift;
        }
      }
      if (rxvt_ && (n == 23 || n == 24) && f == '$') k = n == 23 ? Key::F11 : Key::F12;
      if (k != Key::None) key(k, mods, event, out);
      return;
    }
    case 'A': key(Key::Up, mods, event, out); return;
    case 'B': key(Key::Down, mods, event, out); return;
    case 'C': key(Key::Right, mods, event, out); return;
    case 'D': key(Key::Left, mods, event, out); return;
    case 'H': key(Key::Home, mods, event, out); return;
    case 'F': key(Key::End, mods, event, out); return;
    case 'E': case 'G': key(Key::KeypadCenter, mods, event, out); return;
    case 'P': key(Key::F1, mods, event, out); return;
    case 'Q': key(Key::F2, mods, event, out); return;
    case 'S': key(Key::F4, mods, event, out); return;
    // "CSI r;c R" is a cursor report, which we never ask for; a bare "CSI R"
    // is F3 (older kitty under its protocol), "CSI 1;m R" F3 with modifiers.
    case 'R':
      if (p.fields.size() == 1 && p.get(0) < 0) key(Key::F3, 0, 1, out);
      else if (p.get(0) == 1 && m > 0) key(Key::F3, mods, event, out);
      return;
    case 'Z': key(Key::Tab, kModShift, 1, out); return;
    case 'a': key(Key::Up, kModShift, 1, out); return;
    case 'b': key(Key::Down, kModShift, 1, out); return;
    case 'c': key(Key::Right, kModShift, 1, out); return;
    case 'd': key(Key::Left, kModShift, 1, out); return;
    case 'I': return;  // focus in
    case 'O':
      // Focus out: releases that happen elsewhere never reach us.
      change_held(0, out);
      return;
    default: return;
  }
}

void InputParser::kitty_key(const Params& p, Events& out) {
  int code = p.get(0);
  int shifted = p.get(0, 1);
  int m = p.get_or(1, 1) - 1;
  if (m < 0) m = 0;
  int event = p.get_or(1, 1, 1);
  bool press = event != 3;
  uint8_t mods = uint8_t(m & 7);
  switch (code) {
    // A modifier key's own bit in the field shows the state after the event
    // in newer kitty and before it in older ones (0.26): only the event type
    // is sure for the key itself.
    case 57441: case 57447: {  // left and right Shift
      uint8_t bit = code == 57441 ? kLeftShift : kRightShift;
      change_held(press ? (held_ | bit) : (held_ & ~bit), out);
      return;
    }
    case 57442: case 57448: case 57443: case 57449: {  // left and right Ctrl, Alt
      uint8_t key = code == 57442 ? kLeftCtrlKey : code == 57448 ? kRightCtrlKey : code == 57443 ? kLeftAltKey : kRightAltKey;
      keys_down_ = press ? (keys_down_ | key) : (keys_down_ & ~key);
      uint8_t now = held_ & ~(kCtrl | kAlt);
      if (keys_down_ & (kLeftCtrlKey | kRightCtrlKey)) now |= kCtrl;
      if (keys_down_ & (kLeftAltKey | kRightAltKey)) now |= kAlt;
      change_held(now, out);
      return;
    }
    case 57358:
      if (event == 1) out.push_back(InputEvent::shift(0, 0, kCapsLock));
      return;
    case 57360:
      if (event == 1) out.push_back(InputEvent::shift(0, 0, kNumLock));
      return;
    case 57359:
      if (event == 1) out.push_back(InputEvent::shift(0, 0, kScrollLock));
      return;
    default: break;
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
  if (code < 0x20 || code >= 57344) return;  // other private-use keys (F13..., media)
  if (mods & (kModCtrl | kModAlt)) {
    if (code < 0x80) {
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
    if (m & 64) upper = !upper;  // Caps Lock
    if (upper && cp >= 'a' && cp <= 'z') cp -= 32;
  }
  text(cp, out);
}

void InputParser::mouse_sgr(const Params& p, bool press, Events& out) {
  int cb = p.get_or(0, 0), x = std::max(1, p.get_or(1, 1)), y = std::max(1, p.get_or(2, 1));
  int b = cb & 3;
  if ((cb & (32 | 64 | 128)) || b == 3) {
    out.push_back(InputEvent::mouse(x - 1, y - 1));
    return;
  }
  static constexpr int kButton[3] = {0, 2, 1};  // terminals count left, middle, right
  out.push_back(InputEvent::mouse(x - 1, y - 1, kButton[b], press));
}

void InputParser::mouse_x10(uint8_t b, uint8_t xb, uint8_t yb, Events& out) {
  int cb = b - 32, x = std::max(1, xb - 32), y = std::max(1, yb - 32);
  if (cb < 0 || (cb & (32 | 64))) {
    out.push_back(InputEvent::mouse(x - 1, y - 1));
    return;
  }
  static constexpr int kButton[3] = {0, 2, 1};
  int bit = cb & 3;
  if (bit == 3) {  // a release that does not say of which button
    if (last_button_ >= 0) out.push_back(InputEvent::mouse(x - 1, y - 1, last_button_, false));
    else out.push_back(InputEvent::mouse(x - 1, y - 1));
    last_button_ = -1;
    return;
  }
  last_button_ = kButton[bit];
  out.push_back(InputEvent::mouse(x - 1, y - 1, last_button_, true));
}

void InputParser::key(Key k, uint8_t mods, int event, Events& out) {
  if (event == 3) return;  // releases of ordinary keys are not keys
  if (!mods && !kitty_) mods = legacy_mods_;
  if (stand_in_for(k, mods, out)) return;
  BiosKey b = bios_key(k, mods);
  if (!b.valid()) return;
  out.push_back(InputEvent::key(b.ch, b.scan));
  // The BIOS keeps the Insert state itself, flipping it on every Insert.
  if (k == Key::Insert && !(mods & (kModShift | kModCtrl | kModAlt)))
    out.push_back(InputEvent::shift(0, 0, kInsert));
}

void InputParser::text(char32_t cp, Events& out) {
  if (cp < kFirstPrintable || cp == kDelete) return;
  int ch = common::unicode_to_cp437(cp);
  if (ch < 0) return;
  uint8_t scan = ch < 0x80 ? scan_of_ascii(uint8_t(ch)) : 0;
  out.push_back(InputEvent::key(uint8_t(ch), scan));
}

// Stand-ins raise a bit and drop it again, as a press and release would.
void InputParser::tap(uint8_t bit, Events& out) {
  out.push_back(InputEvent::shift(bit, 0));
  out.push_back(InputEvent::shift(0, bit));
}

bool InputParser::stand_in_for(Key k, uint8_t mods, Events& out) {
  if (!stand_ins_ || mods != kModCtrl) return false;
  switch (k) {
    case Key::Left: tap(kLeftShift, out); return true;
    case Key::Right: tap(kRightShift, out); return true;
    case Key::Up: tap(kCtrl, out); return true;
    case Key::Down: tap(kAlt, out); return true;
    default: return false;
  }
}

bool InputParser::stand_in_for_alt(uint8_t c, Events& out) {
  if (!stand_ins_) return false;
  switch (c | 0x20) {
    case 'r': tap(kRightShift, out); return true;
    case 'l': tap(kLeftShift, out); return true;
    case 'c': tap(kCtrl, out); return true;
    case 'a': tap(kAlt, out); return true;
    case 'm': out.push_back(InputEvent::shift(0, 0, kCapsLock)); return true;
    default: return false;
  }
}

// Each kitty event carries the modifiers held at that moment; a release
// lost on the way (another window had the focus) is mended by the next event.
void InputParser::resync(uint8_t kitty_mods, Events& out) {
  uint8_t now = held_ & kBiosShifts;
  if (!(kitty_mods & kModShift)) now = 0;
  if (kitty_mods & kModCtrl) now |= kCtrl;
  if (kitty_mods & kModAlt) now |= kAlt;
  change_held(now, out);
}

void InputParser::change_held(uint8_t now, Events& out) {
  now &= kBiosHeld;
  // A bit raised without its key seen (pressed in another window) stands for the left one.
  if (!(now & kCtrl)) keys_down_ &= ~(kLeftCtrlKey | kRightCtrlKey);
  else if (!(keys_down_ & (kLeftCtrlKey | kRightCtrlKey))) keys_down_ |= kLeftCtrlKey;
  if (!(now & kAlt)) keys_down_ &= ~(kLeftAltKey | kRightAltKey);
  else if (!(keys_down_ & (kLeftAltKey | kRightAltKey))) keys_down_ |= kLeftAltKey;
  uint8_t set = now & ~held_, clear = held_ & ~now;
  held_ = now;
  if (set || clear) out.push_back(InputEvent::shift(set, clear));
}

}  // namespace host::terminal
