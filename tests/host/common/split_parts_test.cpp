/*
 * Checks that split_parts cuts a path at one given separator and yields no empty parts, so
 * leading, doubled and trailing separators vanish and an empty path gives an empty list.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "host/common/words.h"

namespace host::common {
namespace {

TEST(SplitParts, SeparatorsSeparateAndNeverMakeParts) {
  using Parts = std::vector<std::string_view>;
  const struct {
    std::string_view path;
    char sep;
    Parts parts;
  } cases[] = {
      {"", '/', {}},
      {"/", '/', {}},
      {"/home/me", '/', {"home", "me"}},
      {"a//b/", '/', {"a", "b"}},
      {"DOS\\GAMES", '\\', {"DOS", "GAMES"}},
      {"a/b", '\\', {"a/b"}},  // only the separator given splits
  };
  for (const auto& c : cases) EXPECT_EQ(split_parts(c.path, c.sep), c.parts) << c.path;
}

}  // namespace
}  // namespace host::common
