// The files an ending signal removes: held by path or inside an open directory.
#include "host/common/temporary_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace host::common::temporary_files {
namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
void touch(const std::string& path) { close(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)); }

TEST(TemporaryFiles, HeldFilesGoReleasedOnesStay) {
  kob::test::TempDir dir;
  const std::string held = dir.path() + "/.kob-copy-1", kept = dir.path() + "/.kob-copy-2";
  touch(held);
  touch(kept);
  int a = hold(held.c_str());
  int b = hold(kept.c_str());
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  release(b);
  remove_all();
  EXPECT_FALSE(exists(held));
  EXPECT_TRUE(exists(kept));
  release(a);
}

// A file named inside a directory descriptor is found even after the
// directory was renamed: the registry reaches it through that descriptor.
TEST(TemporaryFiles, AFileHeldInADirectoryIsFoundAfterTheDirectoryMoved) {
  kob::test::TempDir root;
  const std::string before = root.path() + "/dir", after = root.path() + "/moved";
  ASSERT_EQ(mkdir(before.c_str(), 0700), 0);
  touch(before + "/.kob-write-1");
  int dir = open(before.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  int slot = hold_in(dir, ".kob-write-1");
  ASSERT_GE(slot, 0);
  ASSERT_EQ(rename(before.c_str(), after.c_str()), 0);
  remove_all();
  EXPECT_FALSE(exists(after + "/.kob-write-1"));
  release(slot);
  close(dir);
}

// A held tree goes whole; a link in it goes, never what it leads to.
TEST(TemporaryFiles, AHeldTreeGoesWithItsContentsButNotWhatLinksLeadTo) {
  kob::test::TempDir root, outside;
  const std::string tree = root.path() + "/kob-dosbox-1";
  ASSERT_EQ(mkdir(tree.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((tree + "/link").c_str(), 0700), 0);
  touch(tree + "/dosbox.conf");
  const std::string victim = outside.write("GAME.COM", "\xc3");
  ASSERT_EQ(symlink(victim.c_str(), (tree + "/link/GAME.COM").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), (tree + "/away").c_str()), 0);
  int slot = hold_tree(tree.c_str());
  ASSERT_GE(slot, 0);
  remove_all();
  EXPECT_FALSE(exists(tree));
  EXPECT_EQ(outside.read("GAME.COM"), "\xc3");
  release(slot);
}

}  // namespace
}  // namespace host::common::temporary_files
