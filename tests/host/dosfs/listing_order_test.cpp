// A directory's names are put in byte order however the host lists them:
// names alike in their first 16 bytes, names that are prefixes of others, and
// a directory made in order, which some file systems list newest first.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/dosfs/drives.h"
#include "host/dosfs/short_names.h"
#include "support/machine.h"

namespace host::dosfs {
namespace {

using kob::test::TempDir;

std::vector<std::string> fixture_names() {
  std::vector<std::string> names = {"abcdefghijklmno", "abcdefghijklmnop", "abcdefghijklmnopq", "abcdefghijklmnop_",
                                    "abcdefghijklmnoq"};
  for (int i = 0; i < 300; ++i) {
    char n[64];
    snprintf(n, sizeof n, "a_long_shared_prefix_%03d.txt", i);
    names.emplace_back(n);
  }
  return names;
}

TEST(ListingOrder, NamesAreInByteOrderHoweverTheyWereMade) {
  for (const char* how : {"in order", "backwards", "shuffled"}) {
    SCOPED_TRACE(how);
    std::vector<std::string> names = fixture_names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> made = names;
    if (std::string(how) == "backwards") std::reverse(made.begin(), made.end());
    if (std::string(how) == "shuffled") std::shuffle(made.begin(), made.end(), std::mt19937(7));
    TempDir disk;
    for (const std::string& n : made) disk.write(n);
    Drives::Config c;
    c.roots['C'] = disk.path();
    c.cwd = disk.path();
    Drives drives(c);
    // Each host name is found by itself, which takes the names in byte order.
    for (const std::string& n : names) ASSERT_EQ(drives.host_path(n.c_str()), disk.path() + "/" + n) << n;
    // And the short names are those of the names in byte order.
    std::vector<std::string> expected = short_names(names), listed;
    std::sort(expected.begin(), expected.end());
    FindRecord rec;
    for (int r = drives.find_first("*.*", 0, rec); r == 0; r = drives.find_next(rec)) listed.emplace_back(rec.name);
    EXPECT_EQ(listed, expected);
  }
}

}  // namespace
}  // namespace host::dosfs
