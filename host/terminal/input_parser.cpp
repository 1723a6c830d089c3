#include "host/terminal/input_parser.h"

#include <algorithm>

#include "host/common/utf8.h"
#include "host/terminal/sequence_params.h"

// Framing: which bytes make one key, sequence or character. What a complete
// sequence means is decided in input_keys.cpp.
namespace host::terminal {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCtrlOffset = '@';  // Ctrl+letter sends the letter's code minus this
constexpr uint8_t kFirstPrintable = 0x20;
constexpr int32_t kFirstNonAscii = 0x80;

// The byte ranges of a control sequence: parameters, intermediates, final.
bool is_param(uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(uint8_t c) { return c >= 0x20 && c <= 0x2F; }
bool is_final(uint8_t c) { return c >= 0x40 && c <= 0x7E; }
bool is_prefix(uint8_t c) { return c >= 0x3C && c <= 0x3F; }  // '<', '=', '>', '?'
bool is_ss3_param(uint8_t c) { return (c >= '0' && c <= '9') || c == ';'; }

// Single control bytes that name keys.
struct ControlKey {
  uint8_t byte;
  Key key;
  uint8_t mods;
};
constexpr ControlKey kControlKeys[] = {
    {0x0D, Key::Enter, 0},     {0x0A, Key::Enter, kModCtrl}, {0x09, Key::Tab, 0},
    {0x08, Key::Backspace, 0}, {0x7F, Key::Backspace, 0},
};

// Ctrl+Space (also Ctrl+@ and Ctrl+2) sends NUL in every terminal and
// through tmux and screen, needs no Alt, and types nothing the program
// binds: it stands in for Caps Lock, the mouse's switch.
constexpr uint8_t kCapsLockStandIn = 0x00;

const ControlKey* control_key(uint8_t c) {
  for (const ControlKey& k : kControlKeys)
    if (k.byte == c) return &k;
  return nullptr;
}

}  // namespace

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

// A sequence being skipped is pending too: if it never ends, what follows
// the wait must not be taken for its final byte.
bool InputParser::pending() const { return !buf_.empty() || skipping_ != Skip::None; }

int InputParser::timeout_ms() const {
  if (!pending()) return -1;
  int limit = (buf_.size() == 1 && buf_[0] == kEsc && !kitty_) ? kEscTimeoutMs : kSequenceTimeoutMs;
  return std::max(0, limit - waited_ms_);
}

void InputParser::elapse(int ms, Events& out) {
  if (!pending() || ms <= 0) return;
  waited_ms_ += ms;
  if (timeout_ms() == 0) flush_pending(out);
}

// What waited too long is what it looks like on its own: Esc, Alt+[ or Alt+O;
// any longer unfinished sequence or character is dropped.
void InputParser::flush_pending(Events& out) {
  if (buf_ == "\x1b") {
    key(Key::Esc, 0, kPressEvent, out);
  } else if (buf_.size() == 2 && buf_[0] == kEsc && (buf_[1] == '[' || buf_[1] == 'O')) {
    BiosKey k = bios_char(uint8_t(buf_[1]), kModAlt);
    out.push_back(InputEvent::key(k.ch, k.scan));
  }
  buf_.clear();
  skipping_ = Skip::None;
  waited_ms_ = 0;
}

size_t InputParser::parse_at(size_t i, Events& out) {
  uint8_t c = uint8_t(buf_[i]);
  if (skipping_ != Skip::None && skipped(c)) return 1;
  if (c == kEsc) {
    if (i + 1 >= buf_.size()) return 0;
    char d = buf_[i + 1];
    if (d == '[') return parse_csi(i, out);
    if (d == 'O') return parse_ss3(i, out);
    if (d == kEsc) {
      key(Key::Esc, 0, kPressEvent, out);
      return 1;
    }
    return parse_alt(i, out);
  }
  if (const ControlKey* k = control_key(c)) {
    key(k->key, k->mods, kPressEvent, out);
    return 1;
  }
  if (c == kCapsLockStandIn && stand_ins_) {
    out.push_back(InputEvent::shift(0, 0, kCapsLock));
    return 1;
  }
  if (c < kFirstPrintable) {
    BiosKey k = bios_char(uint8_t(c + kCtrlOffset), kModCtrl);
    if (k.valid()) out.push_back(InputEvent::key(k.ch, k.scan));
    return 1;
  }
  if (common::utf8_cut_short(buf_, i)) return 0;
  size_t next = i;
  int32_t cp = common::next_code_point(buf_, next);
  if (cp >= 0) text(char32_t(cp), out);
  return next - i;
}

// The rest of a sequence cut off for its length, up to its final byte; false
// for the byte that breaks it off, which is read afresh.
bool InputParser::skipped(uint8_t c) {
  Skip phase = skipping_;
  skipping_ = Skip::None;
  switch (phase) {
    case Skip::None: return false;
    case Skip::Ss3Params:
      if (is_ss3_param(c)) skipping_ = phase;
      return is_ss3_param(c) || is_final(c);
    case Skip::Params:
      if (is_param(c)) {
        skipping_ = phase;
        return true;
      }
      [[fallthrough]];
    case Skip::Intermediates:
      if (skip_dollar_ends_ && c == '$') return true;  // rxvt's final byte, as parse_csi reads it
      if (is_intermediate(c)) skipping_ = Skip::Intermediates;
      return is_intermediate(c) || is_final(c);
  }
  return false;
}

size_t InputParser::parse_alt(size_t i, Events& out) {
  uint8_t d = uint8_t(buf_[i + 1]);
  const ControlKey* control = control_key(d);
  if (control && !control->mods) {
    key(control->key, kModAlt, kPressEvent, out);
    return 2;
  }
  if (d < kFirstPrintable) return 2;  // Ctrl+Alt+letter: the PC keyboard has no code for it
  if (common::utf8_cut_short(buf_, i + 1)) return 0;
  size_t next = i + 1;
  int32_t cp = common::next_code_point(buf_, next);
  if (cp < 0) return 2;
  if (cp < kFirstNonAscii) {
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
      key(Key(int(Key::F1) + (f - 'A')), 0, kPressEvent, out);
      return j + 2 - i;
    }
    return j + 1 - i;
  }
  // The byte-encoded mouse report of terminals without the SGR form.
  if (buf_[j] == 'M') {
    constexpr size_t kX10Bytes = 3;  // button, column, row
    if (j + kX10Bytes >= buf_.size()) return 0;
    mouse_x10(uint8_t(buf_[j + 1]), uint8_t(buf_[j + 2]), uint8_t(buf_[j + 3]), out);
    return j + 1 + kX10Bytes - i;
  }
  // rxvt ends Shift+editing keys with '$' ("CSI 3$"), which would otherwise
  // read as an intermediate. Its keys have no prefix; the replies to our
  // queries have one ("CSI ? 2026;2$y"), so their '$' is left alone.
  bool dollar_ends = rxvt_ && !is_prefix(uint8_t(buf_[j]));
  size_t k = j;
  while (k < buf_.size() && is_param(uint8_t(buf_[k]))) ++k;
  size_t params_end = k;
  while (k < buf_.size() && is_intermediate(uint8_t(buf_[k])) && !(dollar_ends && buf_[k] == '$')) ++k;
  if (k >= buf_.size()) {
    if (k - i <= kMaxSequence) return 0;
    skipping_ = k > params_end ? Skip::Intermediates : Skip::Params;  // too long to be anything we know
    skip_dollar_ends_ = dollar_ends;
    return k - i;
  }
  uint8_t f = uint8_t(buf_[k]);
  bool rxvt_dollar = dollar_ends && f == '$';
  if (!rxvt_dollar && !is_final(f)) return k - i;  // broken off by another byte: dropped
  if (k - i > kMaxSequence) return k + 1 - i;
  SequenceParams p = SequenceParams::parse(std::string_view(buf_).substr(j, params_end - j));
  p.intermediates = buf_.substr(params_end, k - params_end);
  dispatch_csi(p, char(f), out);
  return k + 1 - i;
}

size_t InputParser::parse_ss3(size_t i, Events& out) {
  size_t k = i + 2;
  while (k < buf_.size() && is_ss3_param(uint8_t(buf_[k]))) ++k;
  if (k >= buf_.size()) {
    if (k - i <= kMaxSequence) return 0;
    skipping_ = Skip::Ss3Params;
    return k - i;
  }
  char f = buf_[k];
  if (!is_final(uint8_t(f))) return k - i;
  if (k - i > kMaxSequence) return k + 1 - i;
  SequenceParams p = SequenceParams::parse(std::string_view(buf_).substr(i + 2, k - i - 2));
  // Modifiers, where a terminal sends them, are the last number ("SS3 2 P", "SS3 1;2P").
  dispatch_ss3(f, SequenceParams::mods_of(p.fields.back()[0]), out);
  return k + 1 - i;
}

}  // namespace host::terminal
