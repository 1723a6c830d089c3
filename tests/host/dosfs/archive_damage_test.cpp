// A ZIP member whose bytes no longer match the sum its archive keeps: read
// straight from the archive, it must end in a read error, never pass as whole.
#include <gtest/gtest.h>

#include <string>

#include "host/dosfs/drives.h"
#include "support/machine.h"
#include "tests/host/dosfs/archive_fixtures.h"

namespace host::dosfs {
namespace {

using fixture::Member;

// Everything the drive gives of path, and whether a read failed on the way.
struct Read {
  std::string bytes;
  bool failed = false;
};

Read read_all(Drives& drives, const char* path) {
  Read out;
  const int h = drives.open(path, StreamMode::ReadBinary);
  if (h < 0) {
    out.failed = true;
    return out;
  }
  char buf[4096];
  for (int n; (n = drives.read_block(h, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      out.failed = true;
      break;
    }
    out.bytes.append(buf, size_t(n));
  }
  drives.close(h);
  return out;
}

std::string text_of(size_t size) {
  std::string s;
  for (size_t i = 0; s.size() < size; ++i) s += "line " + std::to_string(i) + "\n";
  s.resize(size);
  return s;
}

TEST(ArchiveDamageTest, AMemberThatFailsItsSumIsAReadErrorAndAWholeOneReads) {
  const std::string plain = text_of(50000);
  std::string wrong = plain;
  wrong[40000] ^= 1;
  // The sum is taken of the bytes as stored: damage them after.
  std::string stored_zip = fixture::zip({{"GOOD.TXT", "good"}, {"BAD.TXT", plain}});
  stored_zip[stored_zip.find(plain) + 40000] ^= 1;
  // A deflated member whose packed data unpacks to other bytes than its sum says.
  Member deflated = fixture::deflated("BAD.TXT", wrong);
  deflated.plain = plain;
  const struct {
    const char* what;
    std::string archive;
  } cases[] = {
      {"stored", stored_zip},
      {"deflated", fixture::zip({{"GOOD.TXT", "good"}, deflated})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kob::test::TempDir disk;
    const std::string archive = disk.path() + "/damaged.zip";
    fixture::write_file(archive, c.archive);
    Drives::Config config;
    config.roots['C'] = disk.path();
    config.roots['E'] = archive;
    config.cwd = disk.path();
    Drives drives(config);
    const Read good = read_all(drives, "E:\\GOOD.TXT");
    EXPECT_FALSE(good.failed);
    EXPECT_EQ(good.bytes, "good");
    const Read bad = read_all(drives, "E:\\BAD.TXT");
    EXPECT_TRUE(bad.failed);
    EXPECT_LT(bad.bytes.size(), plain.size());  // its last block is held back

    // Paging back and forth does not make the sum forget what it has seen.
    const int h = drives.open("E:\\BAD.TXT", StreamMode::ReadBinary);
    ASSERT_GE(h, 0);
    char buf[30000];
    EXPECT_EQ(drives.read_block(h, buf, sizeof buf), int(sizeof buf));
    ASSERT_EQ(drives.set_pos(h, 10), 0);
    EXPECT_EQ(drives.read_block(h, buf, 100), 100);
    ASSERT_EQ(drives.set_pos(h, 30000), 0);
    int n = 0, last;
    while ((last = drives.read_block(h, buf, sizeof buf)) > 0) n += last;
    EXPECT_LT(last, 0);
    EXPECT_LT(n, 20000);
    drives.close(h);

    // Nor after a byte read first, which leaves the rest of its block buffered.
    const int again = drives.open("E:\\BAD.TXT", StreamMode::ReadBinary);
    ASSERT_GE(again, 0);
    EXPECT_EQ(drives.read_byte(again), 'l');
    while ((last = drives.read_block(again, buf, 7000)) > 0) {
    }
    EXPECT_LT(last, 0);
    drives.close(again);
  }
}

}  // namespace
}  // namespace host::dosfs
