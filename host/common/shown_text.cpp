#include "host/common/shown_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "host/common/utf8.h"

namespace host::common {
namespace {

struct Range {
  int32_t first, last;
};

// What shows as '?': the C0 and C1 controls and DEL, then Unicode's format
// characters (category Cf) and its line and paragraph separators, which
// either show nothing or reorder or hide what follows. Sorted.
constexpr Range kHidden[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   // controls
    {0x00AD, 0x00AD},                       // soft hyphen
    {0x0600, 0x0605},   {0x061C, 0x061C},   // Arabic number signs, Arabic letter mark
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891}, {0x08E2, 0x08E2},
    {0x180E, 0x180E},                       // Mongolian vowel separator
    {0x200B, 0x200F},                       // zero widths, LRM, RLM
    {0x2028, 0x202E},                       // line and paragraph separators, LRE..RLO
    {0x2060, 0x206F},                       // word joiner, invisible operators, LRI..PDI
    {0xFEFF, 0xFEFF},                       // byte order mark
    {0xFFF9, 0xFFFB},                       // interlinear annotation
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},  // language tags
};

bool hidden(int32_t cp) {
  auto it = std::upper_bound(std::begin(kHidden), std::end(kHidden), cp,
                             [](int32_t c, const Range& r) { return c < r.first; });
  return it != std::begin(kHidden) && cp <= std::prev(it)->last;
}

}  // namespace

std::string shown_text(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    int32_t cp = next_code_point(text, i);
    if (cp < 0 || hidden(cp)) out += '?';
    else out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace host::common
