/*
 * Checks how a program name is looked up along a colon-separated list of directories. The fixture
 * builds three directories under a temporary root, only one of which holds a runnable "tool", and
 * the tests compare the string find_in_dirs returns, where empty means not found. The second test
 * moves the process into that root, so it has to go back at its end.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "host/common/path_search.h"
#include "support/temp_dir.h"

namespace host::common {
namespace {

using kob::test::TempDir;

struct PathSearch : testing::Test {
  TempDir tmp;
  std::string bin, plain, other;
  void SetUp() override {
    bin = tmp.mkdir("bin");
    plain = tmp.mkdir("plain");
    other = tmp.mkdir("other");
    chmod(tmp.write("bin/tool", "#!/bin/sh\n").c_str(), 0755);
    tmp.write("plain/tool", "not executable");  // found first, but not runnable
    tmp.mkdir("other/tool");                    // a directory is no program
    chmod(tmp.write("other/only", "#!/bin/sh\n").c_str(), 0755);
  }
};

TEST_F(PathSearch, TheFirstExecutableFileWins) {
  // The order matters: plain and other must both be passed over before bin is reached.
  const std::string dirs = plain + ":" + other + ":" + bin;
  EXPECT_EQ(find_in_dirs("tool", dirs, PathDirs::Any), bin + "/tool");
  EXPECT_EQ(find_in_dirs("missing", dirs, PathDirs::Any), "");
  EXPECT_EQ(find_in_dirs("", dirs, PathDirs::Any), "");
  // A name with a slash is a path, not searched for.
  EXPECT_EQ(find_in_dirs("sub/tool", dirs, PathDirs::Any), "sub/tool");
}

TEST_F(PathSearch, RelativeAndEmptyEntriesCountOnlyWhenAllowed) {
  char old[4096];
  ASSERT_TRUE(getcwd(old, sizeof old));
  // Relative entries resolve against the working directory, so "bin" finds bin/tool only from the
  // temporary root.
  ASSERT_EQ(chdir(tmp.path().c_str()), 0);
  const struct {
    const char* dirs;
    PathDirs which;
    std::string expected;
  } cases[] = {
      {"bin", PathDirs::Any, "bin/tool"},
      {"bin", PathDirs::AbsoluteOnly, ""},
      {"/nowhere:", PathDirs::Any, ""},  // the empty entry is ".", where there is no tool
      {"", PathDirs::AbsoluteOnly, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(find_in_dirs("tool", c.dirs, c.which), c.expected) << c.dirs;
  chmod(tmp.write("here", "#!/bin/sh\n").c_str(), 0755);
  EXPECT_EQ(find_in_dirs("here", "/nowhere:", PathDirs::Any), "./here");
  EXPECT_EQ(find_in_dirs("here", "/nowhere:", PathDirs::AbsoluteOnly), "");
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace
}  // namespace host::common
