#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::terminal {

// Parameters of a control sequence: fields split by ';', sub-fields by ':'.
struct SequenceParams {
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
  // The modifiers of a terminal's field (one more than the Mod bits); 0 when absent.
  static uint8_t mods_of(int field) { return field > 1 ? uint8_t((field - 1) & 7) : 0; }

  static SequenceParams parse(std::string_view text) {
    constexpr int kLargest = 10000000;  // digits beyond this are ignored, not overflowed
    SequenceParams p;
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
        if (v < kLargest) v = v * 10 + (c - '0');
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

}  // namespace host::terminal
