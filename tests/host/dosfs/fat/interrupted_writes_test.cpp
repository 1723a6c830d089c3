// Every change stopped after each of its writes, as a crash would stop it:
// what is left on the image is a file system fsck.fat can tidy without loss
// (at most clusters no entry owns, or a second FAT one step behind the
// first), never an entry that names free clusters. A move puts the new entry
// before it removes the old, so that the file is never without a name: it
// may be left named twice, which fsck.fat mends by keeping one.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "fat_images.h"
#include "host/dosfs/fat/fat_disk.h"

namespace host::dosfs::fat {
namespace {

using namespace testing;

struct Change {
  const char* name;
  std::function<void(FatDisk&)> run;
  bool moves = false;
};

void write(FatDisk& d, const VolumePath& path, size_t bytes) {
  VolumeError error;
  auto w = d.create(path, error);
  if (!w) return;
  std::string data(bytes, 'x');
  w->write(data.data(), data.size());
  w->commit(0x6000, 0x5D9E);
}

const Change kChanges[] = {
    {"new_file", [](FatDisk& d) { write(d, {"GAMES", "NEW.DAT"}, 5000); }},
    {"replaced_file", [](FatDisk& d) { write(d, {"DATA.BIN"}, 3000); }},
    {"delete", [](FatDisk& d) { d.remove({"LONGFI~1.TXT"}); }},
    {"mkdir", [](FatDisk& d) { d.make_dir({"GAMES", "SUB"}, 0x6000, 0x5D9E); }},
    {"rmdir", [](FatDisk& d) { d.remove_dir({"EMPTY"}); }},
    {"rename", [](FatDisk& d) { d.rename({"LONGFI~1.TXT"}, {"SHORT.TXT"}); }},
    {"move_file", [](FatDisk& d) { d.rename({"DATA.BIN"}, {"GAMES", "DATA.BIN"}); }, true},
    {"move_dir", [](FatDisk& d) { d.rename({"EMPTY"}, {"GAMES", "EMPTY"}); }, true},
    {"grow_dir",
     [](FatDisk& d) {
       // A 1.44 MB floppy's directory cluster holds 16 entries: the last of these grows it.
       for (int i = 0; i < 16; ++i) write(d, {"GAMES", "F" + std::to_string(i)}, 10);
     }},
};

// fsck.fat's complaints a stopped change may leave: all mended without loss.
bool harmless(const std::string& report, bool moves) {
  // One of two entries of a moved file or directory truncated, its ".." set right.
  static const std::regex named_twice(
      R"(^(/.*|  share clusters\.|  Truncating second to 0 bytes\.|  Truncating file to 0 bytes\.|)"
      R"(  File size is \d+ bytes, cluster chain length is 0 bytes\.|  Invalid '\.\.' entry in the second slot\. Fixing\.)$)");
  static const std::regex benign(
      R"(^(fsck\.fat .*|Leaving filesystem unchanged\.|.*: \d+ files, \d+/\d+ clusters|)"
      R"(Reclaimed \d+ unused clusters? \(\d+ bytes\)\.|FATs differ but appear to be intact\.|)"
      R"(  Using first FAT\.|)$)");
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    if (!std::regex_match(line, benign) && !(moves && std::regex_match(line, named_twice))) return false;
  }
  return true;
}

class Interrupted : public ::testing::TestWithParam<Change> {};

TEST_P(Interrupted, LeavesNothingFsckCannotTidy) {
  ScratchDir scratch;
  const std::string sample = make_image(ImageKind::Floppy1440, scratch.file("sample.img"));
  fill_sample(sample, scratch.path());
  ASSERT_EQ(sh("MTOOLS_SKIP_CHECK=1 mmd -i " + shell_quoted(sample) + " ::EMPTY").status, 0);
  const std::string image = scratch.file("disk.img");
  bool completed = false;
  for (long stop = 0; !completed && stop < 200; ++stop) {
    ASSERT_EQ(sh("cp " + shell_quoted(sample) + " " + shell_quoted(image)).status, 0);
    std::string reason;
    auto disk = FatDisk::open(image, reason);
    ASSERT_TRUE(disk) << reason;
    disk->stop_writing_after(stop);
    GetParam().run(*disk);
    // Writes left over: it had all it wanted, and no later stop can differ.
    completed = disk->writes_left() > 0;
    disk.reset();
    if (completed) {
      EXPECT_TRUE(fsck_clean(image));
    }
    std::string report;
    fsck_clean(image, &report);
    EXPECT_TRUE(harmless(report, GetParam().moves)) << "stopped after " << stop << " writes:\n" << report;
  }
  EXPECT_TRUE(completed);
}

INSTANTIATE_TEST_SUITE_P(Changes, Interrupted, ::testing::ValuesIn(kChanges),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace host::dosfs::fat
