#pragma once
// Events as short words, so that a test table reads as what a user did.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/input_parser.h"

namespace host::terminal::test {

// "k0D1C" key, "s+02" / "s-02" / "s^40" shift changes, "m10,5:0+" mouse.
inline std::string describe(const std::vector<InputEvent>& events) {
  std::string s;
  char b[48];
  for (const InputEvent& e : events) {
    if (!s.empty()) s += ' ';
    switch (e.kind) {
      case InputEvent::Kind::Key: snprintf(b, sizeof b, "k%02X%02X", e.ch, e.scan); break;
      case InputEvent::Kind::Shift:
        b[0] = 0;
        if (e.set) snprintf(b + strlen(b), sizeof b - strlen(b), "s+%02X", e.set);
        if (e.clear) snprintf(b + strlen(b), sizeof b - strlen(b), "s-%02X", e.clear);
        if (e.toggle) snprintf(b + strlen(b), sizeof b - strlen(b), "s^%02X", e.toggle);
        break;
      case InputEvent::Kind::Mouse:
        if (e.button < 0) snprintf(b, sizeof b, "m%d,%d", e.col, e.row);
        else snprintf(b, sizeof b, "m%d,%d:%d%c", e.col, e.row, e.button, e.pressed ? '+' : '-');
        break;
      case InputEvent::Kind::Refused: snprintf(b, sizeof b, "refused"); break;
    }
    s += b;
  }
  return s;
}

// Feeds each piece as one read, then lets ms pass.
inline std::string parse(InputParser& p, const std::vector<std::string_view>& pieces, int ms_after = 0) {
  std::vector<InputEvent> out;
  for (std::string_view piece : pieces) p.feed(piece, out);
  if (ms_after) p.elapse(ms_after, out);
  return describe(out);
}

}  // namespace host::terminal::test
