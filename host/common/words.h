#pragma once
#include <string>
#include <string_view>
#include <vector>

// Command lines as DOS reads them: words between blanks, compared in ASCII
// upper case (the code page's other letters are the file system's business).
namespace host::common {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
std::string ascii_upper(std::string_view s);

// The words of s, split at runs of blanks; none for a blank line.
std::vector<std::string_view> split_words(std::string_view s);

// The parts of a path between the separators sep; none empty, so doubled and
// trailing separators make no part.
std::vector<std::string_view> split_parts(std::string_view s, char sep);
// The same where any of seps separates (a DOS path takes "\\" and "/").
std::vector<std::string_view> split_parts(std::string_view s, std::string_view seps);

}  // namespace host::common
