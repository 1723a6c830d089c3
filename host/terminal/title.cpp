/*
 * Builds the title sequence code point by code point, between the opening OSC 2 and the closing
 * ESC backslash.
 */
#include "host/terminal/title.h"

#include "host/common/utf8.h"

namespace host::terminal {
namespace {

constexpr int32_t kFirstPrintable = 0x20, kDelete = 0x7F, kLastC1 = 0x9F;

}  // namespace

std::string title_sequence(std::string_view text) {
  std::string out = "\x1b]2;";
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    int32_t cp = common::next_code_point(text, i);
    // Tab (0x09) becomes one '?'; é (0xE9) keeps its two bytes.
    if (cp < kFirstPrintable || (cp >= kDelete && cp <= kLastC1)) out += '?';
    else out.append(text.substr(start, i - start));
  }
  out += "\x1b\\";
  return out;
}

}  // namespace host::terminal
