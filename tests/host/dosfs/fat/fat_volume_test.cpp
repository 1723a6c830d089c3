/*
 * Checks FatVolume against mtools and fsck.fat, which read the same image file as independent
 * judges of listings, contents, free space and soundness. The fixture builds a filled image for
 * each test and opens it, and every test runs on two floppy sizes and a partitioned hard disk.
 * Helpers turn the volume's entries into the ToolEntry form that mtools' output is parsed into, so
 * that whole directories compare at once. The tools look at the image while the volume is still
 * open, so a change must have reached the file by the time its call returns.
 */
#include "host/dosfs/fat/fat_volume.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>

#include "fat_images.h"

namespace host::dosfs::fat {
namespace {

using namespace testing;

// Unpacks the DOS fields: seven bits of years since 1980, four of month and five of day; five bits
// of hours, six of minutes. Time 0x5A2F with date 0x5D9E gives "2026-12-30 11:17". The seconds are
// left out because mdir does not show them.
std::string stamp_of(uint16_t time, uint16_t date) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                time >> 11, (time >> 5) & 63);
  return buf;
}

// The letters are compared as strings, so their order here must be the one in which mattrib prints
// them. The directory bit has no letter; our_listing carries it in dir.
std::string letters_of(uint8_t attr) {
  std::string s;
  if (attr & 0x20) s += 'A';
  if (attr & 0x04) s += 'S';
  if (attr & 0x02) s += 'H';
  if (attr & 0x01) s += 'R';
  return s;
}

// Our listing in the form mtools gives, "." and ".." as any subdirectory holds them.
std::map<std::string, ToolEntry> our_listing(Volume& v, const VolumePath& dir) {
  std::vector<VolumeEntry> entries;
  EXPECT_TRUE(v.list(dir, entries));
  std::map<std::string, ToolEntry> out;
  for (const VolumeEntry& e : entries) {
    ToolEntry t;
    t.dir = e.attr & 0x10;
    t.size = e.size;
    t.stamp = stamp_of(e.time, e.date);
    t.attrs = letters_of(e.attr);
    t.long_name = e.long_name;
    out[e.name] = t;
  }
  return out;
}

// mtools' listing of a subdirectory without its "." and "..", after checking they are there.
std::map<std::string, ToolEntry> without_dots(std::map<std::string, ToolEntry> m) {
  // The map is taken by value, so the erasing leaves the caller's listing whole.
  EXPECT_TRUE(m.count(".") && m.count("..")) << "no . and ..";
  m.erase(".");
  m.erase("..");
  return m;
}

// Errors come back as text in place of the content, so that a failed comparison prints what went
// wrong.
std::string read_all(Volume& v, const VolumePath& file) {
  VolumeError error;
  auto r = v.open_read(file, error);
  if (!r) return "<error " + std::to_string(int(error)) + ">";
  std::string out;
  char buf[777];  // not a cluster's multiple: reads across cluster ends
  long n;
  while ((n = r->read(buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  // Zero is the end of the file and a negative count a failure; without this test a file cut short
  // by an error would pass for a shorter one.
  if (n < 0) return "<read failed>";
  return out;
}

// Returns the first error met. A write that takes less than it was given counts as DiskFull, and
// the writer is then dropped without a commit; a commit that fails is reported as Damaged. Empty
// data skips the loop and goes straight to the commit.
VolumeError write_file(Volume& v, const VolumePath& file, const std::string& data, uint16_t time = 0x5A2F,
                       uint16_t date = 0x5D9E) {
  VolumeError error;
  auto w = v.create(file, error);
  if (!w) return error;
  // Pieces of 1000 bytes fit no sector or cluster size evenly, so single writes run across cluster
  // ends.
  for (size_t at = 0; at < data.size(); at += 1000) {
    size_t n = std::min<size_t>(1000, data.size() - at);
    if (w->write(data.data() + at, n) != long(n)) return VolumeError::DiskFull;
  }
  return w->commit(time, date) ? VolumeError::None : VolumeError::Damaged;
}

// A linear congruential generator whose unsigned arithmetic wraps by definition: the same seed
// gives the same bytes on every run. The low bits of such a generator repeat quickly, so the byte
// is taken from bit 16 upwards.
std::string random_bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245 + 12345;
    s[i] = char(seed >> 16);
  }
  return s;
}

class FatImage : public ::testing::TestWithParam<ImageKind> {
 protected:
  void SetUp() override {
    image = scratch.file("disk.img");
    // For a floppy this equals image; for the hard disk it is image with "@@32256" added. The
    // tools' FAT commands need this form, while FatVolume and flock are given the plain path.
    mimage = make_image(GetParam(), image);
    fill_sample(mimage, scratch.path());
    std::string reason;
    // Opened only after the tools have filled the image, since an open volume holds a lock on the
    // file.
    volume = FatVolume::open(image, reason);
    ASSERT_TRUE(volume) << reason;
  }
  // After every change: the file system sound, as fsck.fat sees it.
  void expect_sound() {
    std::string report;
    EXPECT_TRUE(fsck_clean(mimage, &report)) << report;
  }
  std::string mtype(const std::string& path) {
    return sh("MTOOLS_SKIP_CHECK=1 mtype -i " + shell_quoted(mimage) + " " + shell_quoted(path)).out;
  }

  // Members are destroyed in reverse order, so the volume closes its image before scratch deletes
  // the directory. Keep scratch declared first.
  ScratchDir scratch;
  std::string image, mimage;
  std::unique_ptr<FatVolume> volume;
};

TEST_P(FatImage, ListsWhatMtoolsLists) {
  EXPECT_EQ(our_listing(*volume, {}), tool_listing(mimage, "::/"));
  EXPECT_EQ(our_listing(*volume, {"GAMES"}), without_dots(tool_listing(mimage, "::/GAMES")));
  EXPECT_EQ(our_listing(*volume, {})["LONGFI~1.TXT"].long_name, "Long File Name.txt");
  EXPECT_EQ(volume->label(), "TESTDISK");
  EXPECT_EQ(volume->kind(), GetParam() == ImageKind::HardDisk ? Volume::Kind::HardDiskImage
                                                              : Volume::Kind::FloppyImage);
  EXPECT_FALSE(volume->read_only());

  FatInfo info;
  uint64_t free_bytes = 0;
  volume->fat_info(info, free_bytes);
  EXPECT_EQ(free_bytes, tool_free_bytes(mimage));
  EXPECT_EQ(info.bytes_per_sector, 512);
  std::string report;
  // Only the report matters here: the total after the slash is compared with info.clusters, while
  // the number of clusters in use is not.
  fsck_clean(mimage, &report);
  // fsck.fat: "disk.img: 9 files, 52/2847 clusters"
  EXPECT_NE(report.find("/" + std::to_string(info.clusters) + " clusters"), std::string::npos) << report;
  // The media byte differs by kind: 0xF8 for a fixed disk, 0xFD for a 360 KB floppy and 0xF0 for a
  // 1.44 MB one.
  const uint8_t media = GetParam() == ImageKind::HardDisk ? 0xF8 : GetParam() == ImageKind::Floppy360 ? 0xFD : 0xF0;
  EXPECT_EQ(info.fat_id, media);
  EXPECT_EQ(info.sectors_per_cluster, GetParam() == ImageKind::Floppy360 ? 2 : GetParam() == ImageKind::HardDisk ? 4 : 1);
}

TEST_P(FatImage, ReadsFilesWhole) {
  EXPECT_EQ(read_all(*volume, {"GAMES", "DOOM.EXE"}), mtype("::/GAMES/DOOM.EXE"));
  EXPECT_EQ(read_all(*volume, {"DATA.BIN"}).size(), 20000u);
  EXPECT_EQ(read_all(*volume, {"LONGFI~1.TXT"}), "hello, disk\r\n");
  VolumeError error;
  EXPECT_FALSE(volume->open_read({"NOPE.TXT"}, error));
  EXPECT_EQ(error, VolumeError::NotFound);
  // A missing directory on the way gives the same error as a missing file.
  EXPECT_FALSE(volume->open_read({"NODIR", "X.TXT"}, error));
  EXPECT_EQ(error, VolumeError::NotFound);
  auto r = volume->open_read({"DATA.BIN"}, error);
  ASSERT_TRUE(r);
  // Ten bytes before the end of a 20000-byte file, so a read of 64 returns 10. A seek beyond the
  // end is refused and does not extend anything.
  ASSERT_TRUE(r->seek(19990));
  char tail[64];
  EXPECT_EQ(r->read(tail, sizeof tail), 10);
  EXPECT_FALSE(r->seek(20001));
}

TEST_P(FatImage, WritesNewAndReplacedFiles) {
  const std::string data = random_bytes(70000, 7);  // many clusters on every kind
  // 70000 bytes take 137 clusters of 512 bytes on the 1.44 MB floppy, 69 of 1024 on the 360 KB one
  // and 35 of 2048 on the hard disk.
  ASSERT_EQ(write_file(*volume, {"GAMES", "NEW.DAT"}, data), VolumeError::None);
  expect_sound();
  EXPECT_EQ(mtype("::/GAMES/NEW.DAT"), data);
  auto listed = tool_listing(mimage, "::/GAMES");
  EXPECT_EQ(listed["NEW.DAT"].attrs, "A");
  EXPECT_EQ(listed["NEW.DAT"].stamp, stamp_of(0x5A2F, 0x5D9E));
  EXPECT_EQ(listed["NEW.DAT"].size, 70000u);

  // Over an existing file: its old clusters come back, its long name stays.
  uint64_t before = tool_free_bytes(mimage);
  // The old 13 bytes and the new 5 each take one cluster, so the free space must come out equal;
  // an old cluster left allocated would lower it.
  ASSERT_EQ(write_file(*volume, {"LONGFI~1.TXT"}, "short"), VolumeError::None);
  expect_sound();
  EXPECT_EQ(mtype("::/LONGFI~1.TXT"), "short");
  EXPECT_EQ(tool_free_bytes(mimage), before);
  EXPECT_EQ(our_listing(*volume, {})["LONGFI~1.TXT"].long_name, "Long File Name.txt");

  // An empty file holds no cluster.
  ASSERT_EQ(write_file(*volume, {"EMPTY"}, ""), VolumeError::None);
  expect_sound();
  EXPECT_EQ(tool_listing(mimage, "::/")["EMPTY"].size, 0u);
  EXPECT_EQ(read_all(*volume, {"EMPTY"}), "");

  // Space freed is space to write again, many times over the disk's size.
  for (int i = 0; i < 8; ++i) {
    // Eight rounds write 1,600,000 bytes, more than either floppy holds in all, so there the later
    // rounds succeed only if remove gives the clusters back.
    ASSERT_EQ(write_file(*volume, {"AGAIN.DAT"}, random_bytes(200000, i)), VolumeError::None) << i;
    ASSERT_EQ(volume->remove({"AGAIN.DAT"}), VolumeError::None) << i;
  }
  expect_sound();

  VolumeError error;
  // A read-only file, a directory's name and a name with a character DOS forbids are all refused
  // with the same error.
  EXPECT_FALSE(volume->create({"READONLY.TXT"}, error));
  EXPECT_EQ(error, VolumeError::AccessDenied);
  EXPECT_FALSE(volume->create({"GAMES"}, error));
  EXPECT_EQ(error, VolumeError::AccessDenied);
  EXPECT_FALSE(volume->create({"BAD*NAME"}, error));
  EXPECT_EQ(error, VolumeError::AccessDenied);
}

TEST_P(FatImage, WriteLargerThanFreeSpaceLeavesNothing) {
  FatInfo info;
  uint64_t free_bytes = 0;
  volume->fat_info(info, free_bytes);
  VolumeError error;
  {
    // The inner block destroys the writer before the checks below, so they see what is left after
    // it has gone.
    auto w = volume->create({"HUGE.BIN"}, error);
    ASSERT_TRUE(w);
    const std::string block = random_bytes(32768, 3);
    uint64_t written = 0;
    long n = 0;
    while ((n = w->write(block.data(), block.size())) > 0) written += uint64_t(n);
    EXPECT_EQ(n, -1);
    // Counts just the blocks that were accepted whole, so it may stay below the free space by up
    // to a block.
    EXPECT_LE(written, free_bytes);
    // Once a write has failed, the commit must fail too, or a truncated file would get a directory
    // entry. Date 0x21 is 1980-01-01, the first a DOS date can hold.
    EXPECT_FALSE(w->commit(0, 0x21));
  }
  expect_sound();
  EXPECT_EQ(tool_listing(mimage, "::/").count("HUGE.BIN"), 0u);
  EXPECT_EQ(tool_free_bytes(mimage), free_bytes);
  // The space is there for the next file.
  EXPECT_EQ(write_file(*volume, {"FITS.BIN"}, random_bytes(4096, 1)), VolumeError::None);
  expect_sound();
  // An abandoned write changes no FAT or directory sector either.
  {
    // Dropped without a commit, though the write itself had room.
    auto w = volume->create({"GONE.BIN"}, error);
    ASSERT_TRUE(w);
    w->write("abc", 3);
  }
  EXPECT_EQ(tool_listing(mimage, "::/").count("GONE.BIN"), 0u);
  expect_sound();
}

TEST_P(FatImage, MakesAndRemovesDirectories) {
  ASSERT_EQ(volume->make_dir({"TOOLS"}), VolumeError::None);
  expect_sound();
  auto sub = tool_listing(mimage, "::/TOOLS");
  EXPECT_TRUE(sub.count(".") && sub.count("..")) << "no . and ..";
  ASSERT_EQ(volume->make_dir({"TOOLS", "DEEP"}), VolumeError::None);
  // A file two levels down shows that a directory just made can be walked through and added to at
  // once.
  ASSERT_EQ(write_file(*volume, {"TOOLS", "DEEP", "X.TXT"}, "x"), VolumeError::None);
  expect_sound();
  EXPECT_EQ(mtype("::/TOOLS/DEEP/X.TXT"), "x");
  EXPECT_EQ(volume->make_dir({"TOOLS"}), VolumeError::Exists);
  EXPECT_EQ(volume->make_dir({"NONE", "SUB"}), VolumeError::NotFound);

  // The order matters: DEEP is refused while it holds a file, then file, DEEP and TOOLS go from
  // the inside out. A plain file given to remove_dir counts as not found.
  EXPECT_EQ(volume->remove_dir({"TOOLS", "DEEP"}), VolumeError::NotEmpty);
  EXPECT_EQ(volume->remove_dir({"DATA.BIN"}), VolumeError::NotFound);
  ASSERT_EQ(volume->remove({"TOOLS", "DEEP", "X.TXT"}), VolumeError::None);
  ASSERT_EQ(volume->remove_dir({"TOOLS", "DEEP"}), VolumeError::None);
  ASSERT_EQ(volume->remove_dir({"TOOLS"}), VolumeError::None);
  expect_sound();
  EXPECT_EQ(tool_listing(mimage, "::/").count("TOOLS"), 0u);

  // A directory of many files grows by clusters, and empties again.
  ASSERT_EQ(volume->make_dir({"MANY"}), VolumeError::None);
  // With "." and ".." this makes 72 entries of 32 bytes, or 2304 bytes: five clusters of 512,
  // three of 1024 or two of 2048, so the directory has to grow on every kind.
  for (int i = 0; i < 70; ++i) {
    ASSERT_EQ(write_file(*volume, {"MANY", "F" + std::to_string(i)}, "."), VolumeError::None) << i;
  }
  expect_sound();
  EXPECT_EQ(without_dots(tool_listing(mimage, "::/MANY")).size(), 70u);
  for (int i = 0; i < 70; ++i) ASSERT_EQ(volume->remove({"MANY", "F" + std::to_string(i)}), VolumeError::None);
  EXPECT_EQ(volume->remove_dir({"MANY"}), VolumeError::None);
  expect_sound();
}

TEST_P(FatImage, RenamesAndMoves) {
  // In place: the long name goes with the old short name.
  ASSERT_EQ(volume->rename({"LONGFI~1.TXT"}, {"SHORT.TXT"}), VolumeError::None);
  expect_sound();
  auto root = tool_listing(mimage, "::/");
  EXPECT_EQ(root.count("LONGFI~1.TXT"), 0u);
  ASSERT_EQ(root.count("SHORT.TXT"), 1u);
  EXPECT_EQ(root["SHORT.TXT"].long_name, "");
  EXPECT_EQ(mtype("::/SHORT.TXT"), "hello, disk\r\n");

  // Across directories, a file and a directory (whose ".." follows it).
  ASSERT_EQ(volume->rename({"SHORT.TXT"}, {"GAMES", "MOVED.TXT"}), VolumeError::None);
  ASSERT_EQ(volume->make_dir({"OLD"}), VolumeError::None);
  ASSERT_EQ(write_file(*volume, {"OLD", "IN.TXT"}, "in"), VolumeError::None);
  // A directory's ".." holds its parent's cluster, so the move must rewrite it inside the moved
  // directory as well; expect_sound has fsck.fat check that.
  ASSERT_EQ(volume->rename({"OLD"}, {"GAMES", "NEW"}), VolumeError::None);
  expect_sound();
  EXPECT_EQ(mtype("::/GAMES/MOVED.TXT"), "hello, disk\r\n");
  EXPECT_EQ(mtype("::/GAMES/NEW/IN.TXT"), "in");
  EXPECT_EQ(tool_listing(mimage, "::/").count("OLD"), 0u);

  // mtools keeps "lower.txt" as LOWER.TXT with lower-case flags, which the new name must not take over.
  const std::string lower = scratch.file("lower.txt");
  sh("printf low > " + shell_quoted(lower));
  ASSERT_EQ(sh("MTOOLS_SKIP_CHECK=1 mcopy -i " + shell_quoted(mimage) + " " + shell_quoted(lower) + " ::").status, 0);
  ASSERT_EQ(volume->rename({"LOWER.TXT"}, {"UPPER.TXT"}), VolumeError::None);
  EXPECT_EQ(tool_listing(mimage, "::/").count("UPPER.TXT"), 1u);

  // NEW lies inside GAMES by now, so this move would put GAMES beneath itself and cut both off
  // from the root.
  EXPECT_EQ(volume->rename({"GAMES"}, {"GAMES", "NEW", "LOOP"}), VolumeError::AccessDenied);
  // A rename never replaces an existing file; both names stay as they were.
  EXPECT_EQ(volume->rename({"DATA.BIN"}, {"HIDDEN.TXT"}), VolumeError::Exists);
  EXPECT_EQ(volume->rename({"NOPE"}, {"X"}), VolumeError::NotFound);
  expect_sound();
}

TEST_P(FatImage, DeletesWithItsLongName) {
  uint64_t before = tool_free_bytes(mimage);
  ASSERT_EQ(volume->remove({"LONGFI~1.TXT"}), VolumeError::None);
  ASSERT_EQ(volume->remove({"DATA.BIN"}), VolumeError::None);
  expect_sound();
  auto root = tool_listing(mimage, "::/");
  EXPECT_EQ(root.count("LONGFI~1.TXT"), 0u);
  EXPECT_EQ(root.count("DATA.BIN"), 0u);
  FatInfo info;
  uint64_t free_bytes;
  volume->fat_info(info, free_bytes);
  const uint64_t cluster = info.sectors_per_cluster * 512u;
  // The 13-byte file frees one cluster, and 20000 bytes round up to whole ones: 40 of 512 bytes,
  // 20 of 1024 or 10 of 2048, which is 20480 bytes each time. On the 1.44 MB floppy that makes
  // 20480 + 512 = 20992 bytes more.
  EXPECT_EQ(tool_free_bytes(mimage), before + cluster + (20000 + cluster - 1) / cluster * cluster);
  EXPECT_EQ(free_bytes, tool_free_bytes(mimage));
  // The long name's slots are free: no stray part is left for a reader to find.
  EXPECT_EQ(sh("MTOOLS_SKIP_CHECK=1 mdir -a -i " + shell_quoted(mimage) + " ::/").out.find("Long File"), std::string::npos);
  EXPECT_EQ(volume->remove({"READONLY.TXT"}), VolumeError::AccessDenied);
  // remove is for files; a directory is refused here and has to go through remove_dir.
  EXPECT_EQ(volume->remove({"GAMES"}), VolumeError::AccessDenied);
  EXPECT_EQ(volume->remove({"NOPE"}), VolumeError::NotFound);
}

TEST_P(FatImage, SetsAttributesAndTimes) {
  // The given bits replace the old set instead of adding to it: DATA.BIN loses its archive bit and
  // must read "HR". Being read-only does not keep READONLY.TXT from being changed back.
  ASSERT_EQ(volume->set_attributes({"DATA.BIN"}, 0x01 | 0x02), VolumeError::None);
  ASSERT_EQ(volume->set_attributes({"READONLY.TXT"}, 0x20), VolumeError::None);
  // The directory bit is passed along with the hidden one, and GAMES must still be a directory
  // afterwards.
  ASSERT_EQ(volume->set_attributes({"GAMES"}, 0x02 | 0x10), VolumeError::None);
  // 2001-02-03 04:05:06
  const uint16_t time = 4 << 11 | 5 << 5 | 3, date = 21 << 9 | 2 << 5 | 3;
  ASSERT_EQ(volume->set_time({"GAMES", "DOOM.EXE"}, time, date), VolumeError::None);
  expect_sound();
  auto root = tool_listing(mimage, "::/");
  EXPECT_EQ(root["DATA.BIN"].attrs, "HR");
  EXPECT_EQ(root["READONLY.TXT"].attrs, "A");
  EXPECT_EQ(root["GAMES"].attrs, "H");
  EXPECT_TRUE(root["GAMES"].dir);
  EXPECT_EQ(tool_listing(mimage, "::/GAMES")["DOOM.EXE"].stamp, "2001-02-03 04:05");
  std::vector<VolumeEntry> games;
  // mdir shows minutes only, so the raw fields are read back through the volume to check the
  // seconds as well. The single entry also shows that list leaves out "." and "..".
  ASSERT_TRUE(volume->list({"GAMES"}, games));
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].time, time);
  EXPECT_EQ(games[0].date, date);
  EXPECT_EQ(volume->set_attributes({"NOPE"}, 0), VolumeError::NotFound);
}

TEST_P(FatImage, ReadsAgainWhatAnotherProgramChanged) {
  std::vector<VolumeEntry> before;
  ASSERT_TRUE(volume->list({}, before));
  const std::string extra = scratch.file("extra.txt");
  sh("printf more > " + shell_quoted(extra));
  ASSERT_EQ(sh("MTOOLS_SKIP_CHECK=1 mcopy -i " + shell_quoted(mimage) + " " + shell_quoted(extra) + " ::EXTRA.TXT").status, 0);
  // mtools may write within the clock's tick: make the change plain.
  sh("touch -d '2020-01-01' " + shell_quoted(image));
  volume->refresh();
  std::vector<VolumeEntry> after;
  ASSERT_TRUE(volume->list({}, after));
  EXPECT_EQ(after.size(), before.size() + 1);
  for (const VolumeEntry& b : before) {
    auto same = std::find_if(after.begin(), after.end(), [&](const VolumeEntry& a) { return a.name == b.name; });
    ASSERT_NE(same, after.end());
    // The id must survive the re-reading. Entries are matched by name, since the new file may
    // shift their places in the list.
    EXPECT_EQ(same->id, b.id) << b.name;
  }
  // Our next write sees the other program's clusters as taken.
  ASSERT_EQ(write_file(*volume, {"OURS.TXT"}, random_bytes(3000, 9)), VolumeError::None);
  expect_sound();
  EXPECT_EQ(mtype("::/EXTRA.TXT"), "more");
}

TEST_P(FatImage, ReadsAgainAnImageRenamedOverIt) {
  const std::string copy = scratch.file("copy.img");
  std::string mcopy = mimage;
  // Only the path at the front is exchanged, so a hard disk's "@@32256" stays and mdel finds the
  // same partition in the copy.
  mcopy.replace(0, image.size(), copy);
  ASSERT_EQ(sh("cp " + shell_quoted(image) + " " + shell_quoted(copy)).status, 0);
  // Both paths lie in the scratch directory, so mv is a rename: the image's path now leads to
  // another file than the one the volume opened. No refresh is called, so list has to notice this
  // by itself.
  ASSERT_EQ(sh("MTOOLS_SKIP_CHECK=1 mdel -i " + shell_quoted(mcopy) + " ::DATA.BIN && mv " + shell_quoted(copy) +
               " " + shell_quoted(image)).status, 0);
  std::vector<VolumeEntry> entries;
  ASSERT_TRUE(volume->list({}, entries));
  for (const VolumeEntry& e : entries) EXPECT_NE(e.name, "DATA.BIN");
  // The new file is ours now: locked, and written where the path leads.
  EXPECT_NE(sh("flock -n -x " + shell_quoted(image) + " true").status, 0);
  ASSERT_EQ(write_file(*volume, {"AFTER.TXT"}, "after"), VolumeError::None);
  EXPECT_EQ(mtype("::/AFTER.TXT"), "after");
}

TEST_P(FatImage, LetsGoAndTakesBack) {
  volume->let_go();
  // Another program may lock it now.
  EXPECT_EQ(sh("flock -n -x " + shell_quoted(image) + " true").status, 0);
  std::vector<VolumeEntry> entries;
  // Between let_go and take_back the volume refuses to list, even though the image is still in its
  // place.
  EXPECT_FALSE(volume->list({}, entries));
  // Changed while the volume has let go, so take_back must not bring back a directory remembered
  // from before.
  sh("MTOOLS_SKIP_CHECK=1 mdel -i " + shell_quoted(mimage) + " ::HIDDEN.TXT");
  volume->take_back();
  ASSERT_TRUE(volume->list({}, entries));
  for (const VolumeEntry& e : entries) EXPECT_NE(e.name, "HIDDEN.TXT");
  EXPECT_NE(sh("flock -n -x " + shell_quoted(image) + " true").status, 0);
}

// The kind's name becomes the end of each test's name, as in
// Kinds/FatImage.ReadsFilesWhole/HardDisk. GoogleTest wants these names unique and made of
// letters, digits and underscores, so a new kind needs its own case in kind_name.
INSTANTIATE_TEST_SUITE_P(Kinds, FatImage,
                         ::testing::Values(ImageKind::Floppy1440, ImageKind::Floppy360, ImageKind::HardDisk),
                         [](const auto& p) { return std::string(kind_name(p.param)); });

}  // namespace
}  // namespace host::dosfs::fat
