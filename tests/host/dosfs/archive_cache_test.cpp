// Archives read only from their start (solid 7z, compressed TAR): unpacked
// once into a private cache on the first read, which goes with the drive.
#include <dirent.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

#include "host/dosfs/drives.h"
#include "support/machine.h"

namespace host::dosfs {
namespace {

using kob::test::TempDir;

int cache_dirs(const std::string& dir) {
  int n = 0;
  DIR* d = opendir(dir.c_str());
  if (!d) return -1;
  while (dirent* e = readdir(d)) n += std::string(e->d_name).rfind("kob-unpack-", 0) == 0;
  closedir(d);
  return n;
}

std::string read_all(Drives& drives, const char* path) {
  const int h = drives.open(path, StreamMode::ReadBinary);
  if (h < 0) return "<not opened>";
  std::string out;
  char buf[4096];
  for (int n; (n = drives.read_block(h, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  drives.close(h);
  return out;
}

struct Case {
  const char* tool;
  const char* file;
  const char* command;  // run in the members' directory; %s is the archive
};

class ArchiveCacheTest : public ::testing::TestWithParam<Case> {};

TEST_P(ArchiveCacheTest, FirstReadUnpacksOnceAndTheCacheGoesWithTheDrive) {
  const Case c = GetParam();
  if (system((std::string("command -v ") + c.tool + " >/dev/null").c_str()) != 0) GTEST_SKIP() << "no " << c.tool;
  TempDir disk, tmp;
  disk.write("m/one.txt", "first member\n");
  disk.write("m/sub/two.txt", std::string(100000, 'x'));
  disk.write("m/three.txt", "last member\n");
  const std::string archive = disk.path() + "/" + c.file;
  char command[1024];
  snprintf(command, sizeof command, c.command, archive.c_str());
  ASSERT_EQ(system(("cd '" + disk.path() + "/m' && " + command + " >/dev/null").c_str()), 0);
  {
    Drives::Config cfg;
    cfg.roots['C'] = disk.path();
    cfg.roots['E'] = archive;
    cfg.cwd = disk.path();
    cfg.temp_dir = tmp.path();
    Drives drives(cfg);
    EXPECT_EQ(cache_dirs(tmp.path()), 0);  // listing unpacks nothing
    EXPECT_EQ(read_all(drives, "E:\\THREE.TXT"), "last member\n");
    EXPECT_EQ(cache_dirs(tmp.path()), 1);
    EXPECT_EQ(read_all(drives, "E:\\ONE.TXT"), "first member\n");
    EXPECT_EQ(read_all(drives, "E:\\SUB\\TWO.TXT"), std::string(100000, 'x'));
    EXPECT_EQ(cache_dirs(tmp.path()), 1);
  }
  EXPECT_EQ(cache_dirs(tmp.path()), 0);
}

INSTANTIATE_TEST_SUITE_P(StreamOnly, ArchiveCacheTest,
                         ::testing::Values(Case{"7zz", "solid.7z", "7zz a -ms=on -bd '%s' one.txt sub three.txt"},
                                           Case{"tar", "set.tar.gz", "tar czf '%s' one.txt sub three.txt"}));

// An unpack that fails part way (the archive damaged past the member read)
// keeps nothing of what it wrote: the member is read from the archive instead.
TEST(ArchiveCacheDamageTest, AFailedUnpackLeavesNoCacheBehind) {
  if (system("command -v tar >/dev/null && command -v gzip >/dev/null") != 0) GTEST_SKIP() << "no tar";
  TempDir disk, tmp;
  std::string noise;
  for (uint32_t i = 0, x = 1; i < 400000; ++i) noise += char((x = x * 1103515245u + 12345u) >> 24);
  disk.write("m/one.txt", "first member\n");
  disk.write("m/noise.bin", noise);
  const std::string archive = disk.path() + "/cut.tar.gz";
  ASSERT_EQ(system(("cd '" + disk.path() + "/m' && tar cf - one.txt noise.bin | gzip -1 | head -c 300000 > '" +
                    archive + "'")
                       .c_str()),
            0);
  Drives::Config cfg;
  cfg.roots['C'] = disk.path();
  cfg.roots['E'] = archive;
  cfg.cwd = disk.path();
  cfg.temp_dir = tmp.path();
  Drives drives(cfg);
  EXPECT_EQ(read_all(drives, "E:\\ONE.TXT"), "first member\n");
  EXPECT_EQ(cache_dirs(tmp.path()), 0);
}

// Deflate64, which the general reader lacks as it lacks PKZIP 1.x's methods,
// is read through Info-ZIP's unzip, and so would those be.
TEST(ArchiveUnzipTest, AMethodOnlyUnzipReadsIsReadThroughIt) {
  for (const char* tool : {"7zz", "unzip"})
    if (system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0) GTEST_SKIP() << "no " << tool;
  TempDir disk;
  std::string body;
  for (int i = 0; i < 5000; ++i) body += "deflate64 line " + std::to_string(i) + "\n";
  disk.write("m/BODY.TXT", body);
  disk.write("m/[A]*.TXT", "wild");  // a name unzip would read as a pattern
  const std::string archive = disk.path() + "/d64.zip";
  ASSERT_EQ(system(("cd '" + disk.path() + "/m' && 7zz a -tzip -mm=Deflate64 -bd '" + archive +
                    "' BODY.TXT '[A]*.TXT' >/dev/null")
                       .c_str()),
            0);
  Drives::Config cfg;
  cfg.roots['C'] = disk.path();
  cfg.roots['E'] = archive;
  cfg.cwd = disk.path();
  Drives drives(cfg);
  EXPECT_EQ(read_all(drives, "E:\\BODY.TXT"), body);
  FindRecord r;
  ASSERT_EQ(drives.find_first("E:\\_A_*.TXT", 0x16, r), 0);
  EXPECT_EQ(read_all(drives, (std::string("E:\\") + r.name).c_str()), "wild");
}

}  // namespace
}  // namespace host::dosfs
