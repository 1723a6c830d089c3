#include "panel/dir_name.h"

#include <gtest/gtest.h>

#include <string>

namespace kob {
namespace {

TEST(FittingDirName, ShortenedAtTheLeftOnlyWhenItMustBe) {
  const std::string d62(62, 'D');
  struct Case {
    std::string full;
    int capacity;
    std::string shown;
  } cases[] = {
      {"C:\\", 66, "C:\\"},
      {"C:\\" + d62, 66, "C:\\" + d62},  // 65 characters: whole
      {"C:\\AAAA\\BBBB\\CCCC", 17, "C:\\...\\BBBB\\CCCC"},
      {"C:\\AAAA\\BBBB\\CCCC", 16, "C:\\...\\CCCC"},  // whole names only
      {"C:\\AAAA\\BBBBBBBBBBBBBBBB", 12, "C:\\...BBBBB"},  // a last name past the room: its end
      {"\\AAAA\\BBBB\\CCCC", 13, "\\...\\CCCC"},  // no drive to keep
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full + " in " + std::to_string(c.capacity));
    char out[80] = {};
    fitting_dir_name(c.full.c_str(), out, c.capacity);
    EXPECT_EQ(out, c.shown);
    EXPECT_LT(int(std::string(out).size()), c.capacity);
  }
}

}  // namespace
}  // namespace kob
