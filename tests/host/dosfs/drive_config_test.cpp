// The drives a run's settings name.
#include <gtest/gtest.h>

#include "host/api/settings.h"
#include "host/dosfs/drives.h"

namespace host::dosfs {
namespace {

// A drive letter without a setting gets no root, so E is absent, but with default settings C still
// gets "/".
TEST(DriveConfig, DrivesFromTheSettings) {
  Settings s;
  s.drive_root('D') = "/srv/games";
  s.drive_root('C') = "/tmp";
  Drives::Config c = Drives::config_from(s);
  EXPECT_EQ(c.roots['C'], "/tmp");
  EXPECT_EQ(c.roots['D'], "/srv/games");
  EXPECT_EQ(c.roots.count('E'), 0u);
  EXPECT_EQ(Drives::config_from(Settings{}).roots['C'], "/");
}

}  // namespace
}  // namespace host::dosfs
