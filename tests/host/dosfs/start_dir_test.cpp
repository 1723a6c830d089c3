// Where the drives start: the working directory's drive and directory, and
// whether one named it at all.
#include <gtest/gtest.h>

#include <string>

#include "host/dosfs/drives.h"
#include "support/machine.h"

namespace host::dosfs {
namespace {

TEST(StartDir, OnlyADirectoryOnADriveIsTheStart) {
  kob::test::TempDir top;
  const std::string drive = top.mkdir("drive/SUB"), outside = top.mkdir("outside");
  struct Case {
    std::string cwd;
    bool named;
    const char* dos;
  } cases[] = {
      {drive, true, "C:\\SUB"},
      {outside, false, "C:\\"},
      {"", false, "C:\\"},  // the host could not name it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cwd);
    Drives::Config config;
    config.roots['C'] = top.path() + "/drive";
    config.cwd = c.cwd;
    Drives drives(config);
    EXPECT_EQ(drives.started_in_cwd(), c.named);
    char buf[64] = {};
    ASSERT_EQ(drives.get_cwd(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, c.dos);
  }
}

}  // namespace
}  // namespace host::dosfs
