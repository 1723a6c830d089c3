#include "host/dosfs/fat/layout.h"

#include <cstring>

namespace host::dosfs::fat {

namespace {

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }

// The standard floppies, for a boot sector that has no BPB (DOS 1 disks).
struct FloppyGeometry {
  uint32_t kilobytes;
  uint8_t media;
  uint8_t sectors_per_cluster;
  uint8_t sectors_per_fat;
  uint16_t root_entries;
};
constexpr FloppyGeometry kFloppies[] = {
    {160, 0xFE, 1, 1, 64},   {180, 0xFC, 1, 2, 64},   {320, 0xFF, 2, 1, 112},
    {360, 0xFD, 2, 2, 112},  {720, 0xF9, 2, 3, 112},  {1200, 0xF9, 1, 7, 224},
    {1440, 0xF0, 1, 9, 224}, {2880, 0xF0, 2, 9, 240},
};

// A boot sector that starts with a jump and whose BPB counts sectors of a
// size and FATs as DOS knew them; a master boot record may start with a jump
// too, but seldom holds that.
bool has_bpb(const uint8_t* s) {
  uint16_t bytes = le16(s + 11);
  bool sector_size = bytes >= 128 && bytes <= 4096 && (bytes & (bytes - 1)) == 0;
  return (s[0] == 0xEB || s[0] == 0xE9) && sector_size && s[16] >= 1 && s[16] <= 2 && le16(s + 14) != 0;
}

// The partition types of FAT12 and FAT16, and of FAT32 (refused by name).
bool is_fat_partition(uint8_t type) { return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0E; }
bool is_fat32_partition(uint8_t type) { return type == 0x0B || type == 0x0C; }

bool from_bpb(const uint8_t* s, uint64_t base, Layout& l, std::string& reason) {
  uint16_t bytes_per_sector = le16(s + 11);
  if (bytes_per_sector != Layout::kSectorSize) {
    reason = "sectors of " + std::to_string(bytes_per_sector) + " bytes are not supported (only 512)";
    return false;
  }
  l.base = base;
  l.sectors_per_cluster = s[13];
  l.reserved_sectors = le16(s + 14);
  l.fat_count = s[16];
  l.root_entries = le16(s + 17);
  l.total_sectors = le16(s + 19) ? le16(s + 19) : le32(s + 32);
  l.media = s[21];
  l.sectors_per_fat = le16(s + 22);
  if (l.sectors_per_fat == 0 && l.root_entries == 0) {
    reason = "FAT32 is not supported (only FAT12 and FAT16)";
    return false;
  }
  return true;
}

bool from_size(uint64_t size, Layout& l) {
  for (const auto& g : kFloppies) {
    if (size != uint64_t(g.kilobytes) * 1024) continue;
    l.base = 0;
    l.total_sectors = g.kilobytes * 2;
    l.sectors_per_cluster = g.sectors_per_cluster;
    l.reserved_sectors = 1;
    l.fat_count = 2;
    l.sectors_per_fat = g.sectors_per_fat;
    l.root_entries = g.root_entries;
    l.media = g.media;
    return true;
  }
  return false;
}

bool check(const ImageFile& image, Layout& l, std::string& reason) {
  auto power_of_two = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
  if (!power_of_two(l.sectors_per_cluster) || l.sectors_per_cluster > 128) {
    reason = "the boot sector names " + std::to_string(l.sectors_per_cluster) + " sectors per cluster";
    return false;
  }
  if (l.reserved_sectors == 0 || l.fat_count == 0 || l.fat_count > 4 || l.sectors_per_fat == 0 ||
      l.root_entries == 0) {
    reason = "the boot sector's figures make no file system";
    return false;
  }
  uint64_t meta = uint64_t(l.reserved_sectors) + uint64_t(l.fat_count) * l.sectors_per_fat + l.root_sectors();
  if (l.total_sectors <= meta) {
    reason = "the boot sector's figures make no file system";
    return false;
  }
  uint64_t clusters = (l.total_sectors - meta) / l.sectors_per_cluster;
  if (clusters >= 65525) {
    reason = "FAT32 is not supported (only FAT12 and FAT16)";
    return false;
  }
  l.clusters = uint32_t(clusters);
  l.fat12 = clusters < 4085;
  // Each FAT must hold an entry for every cluster.
  uint64_t fat_bytes = uint64_t(l.sectors_per_fat) * Layout::kSectorSize;
  uint64_t needed = l.fat12 ? (uint64_t(l.clusters) + 2) * 3 / 2 + 1 : (uint64_t(l.clusters) + 2) * 2;
  if (fat_bytes < needed) {
    reason = "the FAT is too small for the clusters of the disk";
    return false;
  }
  if (image.size() < l.data_offset()) {
    reason = "the image is shorter than its FATs and root directory";
    return false;
  }
  return true;
}

}  // namespace

bool read_layout(const ImageFile& image, Layout& out, std::string& reason) {
  uint8_t s[Layout::kSectorSize];
  if (!image.read(0, s, sizeof s)) {
    reason.clear();  // no disk at all
    return false;
  }
  Layout l;
  const bool table = s[510] == 0x55 && s[511] == 0xAA;
  const uint8_t* fat32 = nullptr;
  const uint8_t* found = nullptr;
  for (int i = 0; table && i < 4 && !found; ++i) {
    const uint8_t* e = s + 446 + 16 * i;
    if (is_fat_partition(e[4])) found = e;
    else if (is_fat32_partition(e[4]) && !fat32) fat32 = e;
  }
  uint8_t media = 0;
  if (has_bpb(s)) {
    if (!from_bpb(s, 0, l, reason)) return false;
  } else if (fat32 && !found) {
    reason = "FAT32 is not supported (only FAT12 and FAT16)";
    return false;
  } else if (found) {
    uint64_t base = uint64_t(le32(found + 8)) * Layout::kSectorSize;
    uint8_t b[Layout::kSectorSize];
    if (!image.read(base, b, sizeof b)) {
      reason = "the image is shorter than its partition table says";
      return false;
    }
    if (!has_bpb(b)) {
      reason = "the partition's boot sector holds no BPB";
      return false;
    }
    if (!from_bpb(b, base, l, reason)) return false;
    l.floppy = false;
    // A file system larger than its partition is read, never written past the partition.
    l.spills = le32(found + 12) < l.total_sectors;
  } else if (!(from_size(image.size(), l) && image.read(Layout::kSectorSize, &media, 1) && media == l.media)) {
    // A floppy without a BPB is known by its size and the media byte that starts its FAT.
    reason.clear();  // no FAT image: another kind of volume may take it
    return false;
  }
  if (!check(image, l, reason)) return false;
  out = l;
  return true;
}

}  // namespace host::dosfs::fat
