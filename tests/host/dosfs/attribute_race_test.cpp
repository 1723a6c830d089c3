// Attribute changes race another program that swaps the entry for a link out
// of the drive: whatever wins, nothing outside the drive changes.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "host/dosfs/drives.h"
#include "support/entry_swapper.h"
#include "support/machine.h"

namespace host::dosfs {
namespace {

using kob::test::TempDir;

constexpr int kTries = 600;

TEST(AttributeRace, ALinkSwappedInNeverCarriesTheChangeOutside) {
  TempDir top;
  const std::string drive = top.mkdir("drive");
  const std::string victim = top.write("outside/victim.txt", "outside\n");
  const std::string file = top.write("drive/FILE.TXT", "inside\n");
  ASSERT_EQ(symlink(victim.c_str(), (drive + "/BAIT").c_str()), 0);
  if (setxattr(file.c_str(), "user.DOSATTRIB", "0x20", 4, 0) != 0) GTEST_SKIP() << "no user xattrs here";
  Drives::Config c;
  c.roots['C'] = drive;
  c.cwd = drive;
  Drives drives(c);

  struct stat before {};
  ASSERT_EQ(stat(victim.c_str(), &before), 0);

  kob::test::EntrySwapper swapper(file, drive + "/BAIT");
  ASSERT_TRUE(swapper.running());
  int changed = 0;
  for (int i = 0; i < kTries; ++i) {
    // Alternating bits: every change stores a new value, and read-only
    // lifts and lowers the write bit.
    const uint16_t bits = i % 2 ? 0x02 : 0x21;
    if (drives.set_attributes("FILE.TXT", bits) == 0) ++changed;
    char value[64];
    ASSERT_LT(getxattr(victim.c_str(), "user.DOSATTRIB", value, sizeof value), 0) << "try " << i;
    ASSERT_EQ(errno, ENODATA);
    struct stat st {};
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    ASSERT_EQ(st.st_mode, before.st_mode) << "try " << i;
  }
  EXPECT_GT(changed, 0) << "the race was never run to the end";
}

}  // namespace
}  // namespace host::dosfs
