#pragma once
#include <string>
#include <string_view>

// Names as DOS reads them: search patterns and new names.
namespace host::dosfs {

// A search pattern's last component in the 11-character form DOS matches by:
// base and extension padded with blanks, "*" filling its field with "?".
struct FcbPattern {
  char c[11];
};
FcbPattern fcb_pattern(std::string_view pattern);
// Whether a short name ("NAME.EXT", ".", "..") matches; "?" also matches "no character".
bool fcb_match(const FcbPattern& p, std::string_view short_name);
// The name a short name becomes through a destination pattern, as DOS's COPY
// makes it: each "?" takes the source's character at its place (none where the
// source's field is shorter), the rest is the pattern's own.
std::string fcb_map(const FcbPattern& p, std::string_view short_name);

// A name DOS accepts for a new entry: 1-8 characters, optionally a dot and up to
// 3 more, legal characters only, no device. On success the name without a
// trailing dot is stored in out.
bool valid_new_name(std::string_view name, std::string& out);

}  // namespace host::dosfs
