/*
 * Cuts command lines and paths in one pass; the pieces are views into the caller's text, which
 * must outlive them.
 */
#include "host/common/words.h"

namespace host::common {

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::vector<std::string_view> split_parts(std::string_view s, char sep) { return split_parts(s, {&sep, 1}); }

std::vector<std::string_view> split_parts(std::string_view s, std::string_view seps) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find_first_of(seps, i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) out.push_back(s.substr(i, j - i));
    // Steps over the separator. "A//B" split at '/' gives an empty piece at 2, dropped since j ==
    // i; after "B" i is 5, past the end, and the loop stops.
    i = j + 1;
  }
  return out;
}

}  // namespace host::common
