// Every command that makes a name refuses a device's, with or without an
// extension, as DOS would open the device instead.
#include <gtest/gtest.h>

#include <string>

#include "host/dosfs/drives.h"
#include "support/machine.h"

namespace host::dosfs {
namespace {

TEST(DeviceNames, NoNewEntryTakesADevicesName) {
  kob::test::TempDir disk;
  disk.write("A.TXT", "a\n");
  Drives::Config c;
  c.roots['C'] = disk.path();
  c.cwd = disk.path();
  Drives drives(c);
  for (const char* name : {"CLOCK$", "clock$.txt", "CON", "nul.dat", "AUX", "PRN.TXT", "COM1", "com4.x", "LPT1",
                           "LPT3.DOC"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(drives.make_dir(name), -1);
    EXPECT_EQ(drives.rename_file("A.TXT", name), -1);
    EXPECT_LT(drives.open(name, StreamMode::WriteText), 0);
  }
  EXPECT_FALSE(disk.exists("CLOCK$"));
  EXPECT_FALSE(disk.exists("clock$.txt"));
  EXPECT_EQ(disk.read("A.TXT"), "a\n");
  // Near misses are names like any other.
  EXPECT_EQ(drives.make_dir("CLOCK"), 0);
  EXPECT_EQ(drives.rename_file("A.TXT", "COM5"), 0);
}

}  // namespace
}  // namespace host::dosfs
