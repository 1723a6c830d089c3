#pragma once
#include <cstdint>
#include <string>

#include "host/dosfs/fat/image_file.h"

namespace host::dosfs::fat {

// Where a FAT12/16 file system lies in its image, from the boot sector's BPB
// (or, for a floppy without one, from the image's size). Offsets are bytes
// from the start of the image file.
struct Layout {
  static constexpr uint32_t kSectorSize = 512;
  bool floppy = true;           // false: a partition of a hard-disk image
  bool fat12 = true;            // else FAT16
  uint64_t base = 0;            // the file system's first byte (the partition's start)
  uint32_t total_sectors = 0;
  uint32_t sectors_per_cluster = 0;
  uint32_t reserved_sectors = 0;
  uint32_t fat_count = 0;
  uint32_t sectors_per_fat = 0;
  uint32_t root_entries = 0;
  uint8_t media = 0;
  uint32_t clusters = 0;        // data clusters, numbered from 2
  bool spills = false;          // it claims more sectors than its partition holds

  uint32_t cluster_bytes() const { return sectors_per_cluster * kSectorSize; }
  uint64_t fat_offset(uint32_t copy) const {
    return base + uint64_t(reserved_sectors + copy * sectors_per_fat) * kSectorSize;
  }
  uint64_t root_offset() const { return fat_offset(fat_count); }
  uint32_t root_sectors() const { return (root_entries * 32 + kSectorSize - 1) / kSectorSize; }
  uint64_t data_offset() const { return root_offset() + uint64_t(root_sectors()) * kSectorSize; }
  uint64_t cluster_offset(uint32_t cluster) const {
    return data_offset() + uint64_t(cluster - 2) * cluster_bytes();
  }
  uint64_t end() const { return base + uint64_t(total_sectors) * kSectorSize; }
  // The highest cluster number in use, and the FAT value that ends a chain from here on.
  uint32_t last_cluster() const { return clusters + 1; }
  uint32_t end_of_chain() const { return fat12 ? 0xFF8 : 0xFFF8; }
};

// Reads the layout of the image; false with the reason it cannot be used
// (FAT32, sectors of another size, a BPB that makes no sense, an image
// shorter than its FATs and root directory), or with no reason when the file
// is no FAT disk at all (no BPB, no FAT partition, not a floppy's size).
bool read_layout(const ImageFile& image, Layout& out, std::string& reason);

}  // namespace host::dosfs::fat
