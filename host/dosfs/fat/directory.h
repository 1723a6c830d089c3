#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dosfs/fat/fat_table.h"
#include "host/dosfs/fat/image_file.h"
#include "host/dosfs/fat/layout.h"

namespace host::dosfs::fat {

constexpr uint8_t kAttrReadOnly = 0x01, kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20;
constexpr uint8_t kAttrLongName = 0x0F;
constexpr uint8_t kDeleted = 0xE5;

// One 32-byte slot of a directory, and where it lies in the image.
struct Slot {
  uint64_t offset = 0;
  uint8_t raw[32] = {};
};

// The slots of a directory: the root's fixed region (first cluster 0) or a
// cluster chain. False when the chain is damaged or the image cannot be read.
bool read_slots(const ImageFile& image, const Layout& layout, const FatTable& fat, uint32_t first_cluster,
                std::vector<Slot>& out);

// A live entry of a directory: its short entry and the long-name slots
// before it.
struct Entry {
  size_t slot = 0;        // the short entry's index
  size_t first_slot = 0;  // its first long-name slot, or slot when it has none
  std::string name;       // "NAME.EXT" as stored
  std::string long_name;  // UTF-8, empty when none belongs to it
  uint8_t attr = 0;
  uint16_t time = 0, date = 0;
  uint32_t cluster = 0, size = 0;
};

// The entries of a directory in order, without long-name slots, the volume
// label, "." and "..".
std::vector<Entry> live_entries(const std::vector<Slot>& slots);
// The volume label among the slots (the root's), empty when it has none.
std::string label_of(const std::vector<Slot>& slots);
// The first entry named name, or nullptr.
const Entry* find_entry(const std::vector<Entry>& entries, std::string_view name);

// The 11-byte name field of "NAME.EXT"; false when the name is no 8.3 name.
bool pack_name(std::string_view name, uint8_t out[11]);
std::string unpack_name(const uint8_t field[11]);

// The short entry's fields, little-endian, in place.
void put_entry(uint8_t raw[32], const uint8_t name[11], uint8_t attr, uint16_t time, uint16_t date,
               uint32_t cluster, uint32_t size);
uint16_t entry_cluster(const uint8_t raw[32]);

}  // namespace host::dosfs::fat
