// Images that are damaged or of a kind the driver does not take: each gives
// a clear error for the entry or operation that meets the damage, never a
// hang, and changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "fat_images.h"
#include "host/dosfs/fat/fat_volume.h"

namespace host::dosfs::fat {
namespace {

using namespace testing;

// The 1.44 MB floppy of mkfs.fat: one reserved sector, two FATs of 9, a root of 224 entries.
constexpr long kFat0 = 512, kFatBytes = 9 * 512, kRoot = 19 * 512, kRootBytes = 224 * 32;

// Holds a whole image in memory. Edits touch only this copy until save() writes it back, so a test
// can make several changes first. A file that cannot be opened gives empty data, not an exception.
class Bytes {
 public:
  explicit Bytes(const std::string& path) : path_(path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    data_ = s.str();
  }
  // Truncating makes the file exactly as long as data_, so shrinking data_ shortens the image on
  // disk too.
  void save() {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << data_;
  }
  // Returns a reference, so the same call reads and writes. The index is not checked and must lie
  // inside data_.
  uint8_t& at(size_t i) { return reinterpret_cast<uint8_t&>(data_[i]); }
  // FAT stores its numbers low byte first: 60000, which is 0xEA60, becomes 0x60 then 0xEA.
  void put16(size_t i, uint16_t v) {
    at(i) = uint8_t(v);
    at(i + 1) = uint8_t(v >> 8);
  }
  uint16_t get16(size_t i) { return uint16_t(at(i) | at(i + 1) << 8); }
  // A FAT12 entry, in both copies.
  void set_fat(uint32_t cluster, uint32_t value) {
    // Both FAT copies get the same value, so the damage is met whichever one is read and the two
    // never disagree.
    for (long copy = 0; copy < 2; ++copy) {
      // An entry takes 12 bits, so two entries share three bytes: cluster 4 starts at byte 6 of
      // the FAT and cluster 5 at byte 7.
      size_t p = size_t(kFat0 + copy * kFatBytes) + cluster * 3 / 2;
      if (cluster & 1) {
        // An odd entry begins in the high half of its first byte; the low half belongs to the
        // entry before it and is kept.
        at(p) = uint8_t((at(p) & 0x0F) | (value << 4));
        at(p + 1) = uint8_t(value >> 4);
      } else {
        at(p) = uint8_t(value);
        // An even entry ends in the low half of its second byte; the high half belongs to the next
        // entry. 0xF00 is stored as 0x00 and a low half of 0xF.
        at(p + 1) = uint8_t((at(p + 1) & 0xF0) | ((value >> 8) & 0x0F));
      }
    }
  }
  // The root entry named by its 11-byte field.
  size_t root_entry(const char* field) {
    // Returns the byte offset of the 32-byte entry, to which callers add 26 for the first cluster
    // or 28 for the size. The field must be all 11 characters, padded with spaces and without a
    // dot, since a shorter one matches nothing.
    for (long i = kRoot; i < kRoot + kRootBytes; i += 32) {
      if (data_.compare(size_t(i), 11, field) == 0) return size_t(i);
    }
    throw std::runtime_error(std::string("no root entry ") + field);
  }
  std::string data_;

 private:
  std::string path_;
};

// One test case: damage edits the bytes before the volume is opened, expect then runs on the
// opened volume.
struct Damage {
  const char* name;
  std::function<void(Bytes&)> damage;
  // What must fail, and how, on the damaged image.
  std::function<void(Volume&)> expect;
};

void expect_damaged_read(Volume& v, const VolumePath& file) {
  // Starts as None so that a failed open which leaves the error unset does not pass.
  VolumeError error = VolumeError::None;
  EXPECT_FALSE(v.open_read(file, error));
  EXPECT_EQ(error, VolumeError::Damaged);
}

const Damage kDamages[] = {
    {"LoopingFat",
     [](Bytes& b) {
       uint16_t first = b.get16(b.root_entry("DATA    BIN") + 26);
       // Counts on the file lying in consecutive clusters. At 20000 bytes and 512 bytes a cluster
       // it has 40, so the sixth is well inside its chain.
       b.set_fat(first + 5, first);  // the sixth cluster leads back to the first
     },
     [](Volume& v) {
       expect_damaged_read(v, {"DATA.BIN"});
       // Removing has to fail as a whole: the image is compared with its earlier bytes afterwards,
       // so a partly freed chain would show.
       EXPECT_EQ(v.remove({"DATA.BIN"}), VolumeError::Damaged);
       VolumeError error;
       EXPECT_FALSE(v.create({"DATA.BIN"}, error));
       EXPECT_EQ(error, VolumeError::Damaged);
     }},
    {"ClusterOutOfRange",
     [](Bytes& b) {
       uint16_t first = b.get16(b.root_entry("DATA    BIN") + 26);
       // 0xF00 is 3840, beyond the last cluster of this disk (2848) yet below the end-of-chain
       // marks from 0xFF8, so it is neither a usable link nor an end.
       b.set_fat(first + 1, 0xF00);
     },
     [](Volume& v) {
       expect_damaged_read(v, {"DATA.BIN"});
       EXPECT_EQ(v.remove({"DATA.BIN"}), VolumeError::Damaged);
     }},
    {"FirstClusterOutOfRange",
     [](Bytes& b) { b.put16(b.root_entry("DATA    BIN") + 26, 0xFEF); },
     [](Volume& v) { expect_damaged_read(v, {"DATA.BIN"}); }},
    {"LoopingDirectory",
     [](Bytes& b) {
       uint16_t games = b.get16(b.root_entry("GAMES      ") + 26);
       // The directory's cluster leads to itself. A FAT directory entry records no length, so only
       // the chain could tell where the directory stops.
       b.set_fat(games, games);
     },
     [](Volume& v) {
       std::vector<VolumeEntry> entries;
       EXPECT_FALSE(v.list({"GAMES"}, entries));
       expect_damaged_read(v, {"GAMES", "DOOM.EXE"});
       EXPECT_EQ(v.make_dir({"GAMES", "NEW"}), VolumeError::Damaged);
       EXPECT_EQ(v.remove_dir({"GAMES"}), VolumeError::Damaged);
       ASSERT_TRUE(v.list({}, entries));  // the rest of the disk is still there
     }},
    {"DirectoryWithoutCluster",
     [](Bytes& b) { b.put16(b.root_entry("GAMES      ") + 26, 0); },
     [](Volume& v) {
       std::vector<VolumeEntry> entries;
       EXPECT_FALSE(v.list({"GAMES"}, entries));
     }},
    {"SizePastChainEnd",
     [](Bytes& b) { b.put16(b.root_entry("DATA    BIN") + 28, 60000); },
     [](Volume& v) { expect_damaged_read(v, {"DATA.BIN"}); }},
    {"TruncatedImage",
     [](Bytes& b) { b.data_.resize(size_t(kRoot + kRootBytes + 5 * 512)); },
     [](Volume& v) {
       // What lies past the end cannot be read, and nothing is written to an image cut short.
       EXPECT_TRUE(v.read_only());
       VolumeError error;
       auto r = v.open_read({"GAMES", "DOOM.EXE"}, error);
       // The cut leaves the FATs, the root and five data clusters, too few for a file of 20000
       // bytes. Either the open fails or a later read does; both are accepted.
       if (r) {
         char buf[4096];
         long n;
         while ((n = r->read(buf, sizeof buf)) > 0) {
         }
         // The loop also stops on 0, so this check tells a failed read from an ordinary end of
         // file.
         EXPECT_EQ(n, -1);
       } else {
         EXPECT_EQ(error, VolumeError::Damaged);
       }
       EXPECT_FALSE(v.create({"NEW.TXT"}, error));
       EXPECT_EQ(error, VolumeError::AccessDenied);
     }},
};

class DamagedImage : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedImage, FailsThatOperationOnly) {
  ScratchDir scratch;
  std::string image = make_image(ImageKind::Floppy1440, scratch.file("disk.img"));
  fill_sample(image, scratch.path());
  Bytes bytes(image);
  GetParam().damage(bytes);
  bytes.save();
  // Taken after the damage is saved, so the comparison at the end shows only what the volume
  // itself wrote.
  const std::string before = Bytes(image).data_;
  std::string reason;
  auto volume = FatVolume::open(image, reason);
  // The damage must not stop the volume from opening; it is the single operations in expect that
  // fail.
  ASSERT_TRUE(volume) << reason;
  GetParam().expect(*volume);
  std::vector<VolumeEntry> root;
  EXPECT_TRUE(volume->list({}, root));
  // Closes the volume first, so that anything written on closing is also caught by the comparison.
  volume.reset();
  // Compared inside EXPECT_TRUE so that a failure prints the message and not two whole images.
  EXPECT_TRUE(Bytes(image).data_ == before) << "the damaged image was written to";
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedImage, ::testing::ValuesIn(kDamages),
                         [](const auto& p) { return std::string(p.param.name); });

// Images refused whole, each with the reason standard error shows.
TEST(RefusedImage, SaysWhy) {
  ScratchDir scratch;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"fat32", [](const std::string& p) { sh("mkfs.fat -C -F 32 " + shell_quoted(p) + " 40000"); }, "FAT32"},
      {"big_sectors", [](const std::string& p) { sh("mkfs.fat -C -S 4096 " + shell_quoted(p) + " 1440"); },
       "sectors of 4096 bytes"},
      {"zero_per_cluster",
       [](const std::string& p) {
         sh("mkfs.fat -C " + shell_quoted(p) + " 1440");
         // Byte 13 of the boot sector holds the sectors per cluster.
         sh("printf '\\000' | dd of=" + shell_quoted(p) + " bs=1 seek=13 conv=notrunc status=none");
       },
       "0 sectors per cluster"},
      {"cut_before_root",
       [](const std::string& p) {
         sh("mkfs.fat -C " + shell_quoted(p) + " 1440");
         // The root directory of this floppy ends at byte 16896, so 8000 bytes stop short even of
         // its start at 9728.
         sh("truncate -s 8000 " + shell_quoted(p));
       },
       "shorter than its FATs and root directory"},
      {"no_file_system", [](const std::string& p) { sh("head -c 100000 /dev/zero > " + shell_quoted(p)); },
       ""},
      {"missing", [](const std::string&) {}, "cannot open the image"},
      {"fat32_partition",
       [](const std::string& p) {
         sh("truncate -s 1M " + shell_quoted(p));
         // The rest of the file is zeros, with no FAT32 boot sector to find, so the refusal has to
         // come from the partition type.
         write_mbr(p, 2048, 0x0C);
       },
       "FAT32"},
      {"linux_partition",
       [](const std::string& p) {
         sh("truncate -s 1M " + shell_quoted(p));
         write_mbr(p, 2048, 0x83);
       },
       ""},
  };
  for (const Case& c : cases) {
    std::string path = scratch.file(std::string(c.name) + ".img");
    c.make(path);
    std::string reason;
    EXPECT_FALSE(FatVolume::open(path, reason)) << c.name;
    // No reason: no FAT disk at all, for another kind of volume to try.
    if (*c.reason == 0) {
      EXPECT_EQ(reason, "") << c.name;
    } else {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
  }
}

// A DOS 1 floppy has no BPB: its size and the media byte of its FAT tell its geometry.
TEST(FloppyWithoutBpb, IsKnownBySize) {
  ScratchDir scratch;
  std::string image = make_image(ImageKind::Floppy360, scratch.file("disk.img"));
  fill_sample(image, scratch.path());
  Bytes bytes(image);
  // These 62 bytes cover the jump, the maker's name and the whole BPB; the next line clears the
  // boot signature too. The FAT, with its media byte, stays.
  for (size_t i = 0; i < 62; ++i) bytes.at(i) = 0;
  bytes.at(510) = bytes.at(511) = 0;
  bytes.save();
  std::string reason;
  auto v = FatVolume::open(image, reason);
  ASSERT_TRUE(v) << reason;
  std::vector<VolumeEntry> root;
  ASSERT_TRUE(v->list({}, root));
  EXPECT_EQ(root.size(), 6u);
  VolumeError error;
  auto r = v->open_read({"GAMES", "DOOM.EXE"}, error);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 20000u);
  FatInfo info;
  uint64_t free_bytes;
  v->fat_info(info, free_bytes);
  EXPECT_EQ(info.fat_id, 0xFD);
  EXPECT_EQ(info.sectors_per_cluster, 2);
}

// Only a FAT disk is locked: a file another kind of volume may read is left as it was.
TEST(RefusedImage, LocksOnlyADisk) {
  ScratchDir scratch;
  std::string other = scratch.file("other.zip");
  sh("head -c 4096 /dev/zero > " + shell_quoted(other));
  // Another process holds an exclusive lock while the open below runs; the short sleep gives it
  // time to take it. An open that tried to lock the file before recognising it would meet that
  // lock.
  ASSERT_EQ(sh("flock -n -x " + shell_quoted(other) + " sleep 2 & sleep 0.3").status, 0);
  // Starts non-empty so that the check below proves open clears it.
  std::string reason = "unset";
  EXPECT_FALSE(FatVolume::open(other, reason));
  EXPECT_EQ(reason, "");
}

TEST(RefusedImage, OneProgramAtATime) {
  ScratchDir scratch;
  std::string image = make_image(ImageKind::Floppy360, scratch.file("disk.img"));
  std::string reason;
  auto first = FatVolume::open(image, reason);
  ASSERT_TRUE(first) << reason;
  EXPECT_FALSE(FatVolume::open(image, reason));
  EXPECT_NE(reason.find("in use by another program"), std::string::npos) << reason;
  // Destroying the first volume must release the image, or the next open would be refused as well.
  first.reset();
  EXPECT_TRUE(FatVolume::open(image, reason)) << reason;
}

TEST(WriteProtectedImage, RefusesEveryWrite) {
  ScratchDir scratch;
  std::string image = make_image(ImageKind::Floppy1440, scratch.file("disk.img"));
  fill_sample(image, scratch.path());
  ASSERT_EQ(chmod(image.c_str(), 0444), 0);
  const std::string before = Bytes(image).data_;
  std::string reason;
  auto v = FatVolume::open(image, reason);
  ASSERT_TRUE(v) << reason;
  EXPECT_TRUE(v->read_only());
  VolumeError error;
  EXPECT_FALSE(v->create({"NEW.TXT"}, error));
  EXPECT_EQ(error, VolumeError::AccessDenied);
  EXPECT_EQ(v->remove({"DATA.BIN"}), VolumeError::AccessDenied);
  EXPECT_EQ(v->make_dir({"NEW"}), VolumeError::AccessDenied);
  EXPECT_EQ(v->rename({"DATA.BIN"}, {"X.BIN"}), VolumeError::AccessDenied);
  EXPECT_EQ(v->set_attributes({"DATA.BIN"}, 0), VolumeError::AccessDenied);
  EXPECT_EQ(v->set_time({"DATA.BIN"}, 0, 0x21), VolumeError::AccessDenied);
  EXPECT_EQ(v->open_read({"DATA.BIN"}, error)->size(), 20000u);
  // Giving the image up and taking it back must not turn a write-protected volume into a writable
  // one.
  v->let_go();
  v->take_back();
  EXPECT_TRUE(v->read_only());
  v.reset();
  EXPECT_TRUE(Bytes(image).data_ == before);
}

}  // namespace
}  // namespace host::dosfs::fat
