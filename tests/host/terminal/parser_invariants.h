#pragma once
// What must hold for any bytes at all; shared by the randomised test and
// the fuzz target.
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/input_parser.h"

namespace host::terminal::test {

inline std::string event_fault(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::Key:
      if (!e.ch && !e.scan) return "key 0/0 (that is Ctrl-Break)";
      return "";
    case InputEvent::Kind::Shift:
      if (e.set & e.clear) return "shift sets and clears one bit";
      if (!e.set && !e.clear && !e.toggle) return "empty shift change";
      return "";
    case InputEvent::Kind::Mouse:
      if (e.col < 0 || e.row < 0) return "mouse off the screen";
      if (e.button < -1 || e.button > 2) return "no such button";
      return "";
    case InputEvent::Kind::Refused:
      return "";
  }
  return "bad kind";
}

inline bool same_events(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const InputEvent &x = a[i], &y = b[i];
    if (x.kind != y.kind || x.ch != y.ch || x.scan != y.scan || x.set != y.set || x.clear != y.clear ||
        x.toggle != y.toggle || x.col != y.col || x.row != y.row || x.button != y.button || x.pressed != y.pressed)
      return false;
  }
  return true;
}

// data[0] picks the parser's options; the rest is fed in one read, byte by
// byte, and in two reads split at each point: with no time passing, all must
// give the same events. Afterwards nothing may stay pending once the timeout
// passed, and a plain key must come through.
inline std::string check_parser_invariants(const uint8_t* data, size_t size) {
  if (size == 0) return "";
  uint8_t opt = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  auto make = [opt] {
    InputParser p;
    p.set_kitty(opt & 1);
    p.set_stand_ins(opt & 2);
    p.set_rxvt(opt & 4);
    return p;
  };
  InputParser whole = make(), split = make();
  std::vector<InputEvent> a, b;
  whole.feed(bytes, a);
  for (size_t i = 0; i < bytes.size(); ++i) split.feed(bytes.substr(i, 1), b);
  if (!same_events(a, b)) return "reads of one byte changed the events";
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    InputParser two = make();
    std::vector<InputEvent> c;
    two.feed(bytes.substr(0, cut), c);
    two.feed(bytes.substr(cut), c);
    if (!same_events(a, c)) return "two reads split at " + std::to_string(cut) + " changed the events";
  }
  whole.elapse(InputParser::kSequenceTimeoutMs, a);
  if (whole.timeout_ms() != -1) return "still pending after the timeout";
  for (const InputEvent& e : a)
    if (std::string f = event_fault(e); !f.empty()) return f;
  if (whole.held() & ~0x0F) return "held bits outside the modifiers";
  std::vector<InputEvent> after;
  whole.feed("q", after);
  if (after.empty() || after.back().kind != InputEvent::Kind::Key || after.back().ch != 'q')
    return "a key after the bytes did not come through";
  return "";
}

}  // namespace host::terminal::test
