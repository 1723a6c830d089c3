#include "host/dosfs/fat/fat_table.h"

namespace host::dosfs::fat {

bool FatTable::load(const ImageFile& image, const Layout& layout) {
  layout_ = layout;
  bytes_.assign(size_t(layout.sectors_per_fat) * Layout::kSectorSize, 0);
  if (!image.read(layout.fat_offset(0), bytes_.data(), bytes_.size())) return false;
  on_disk_ = bytes_;
  dirty_.assign(layout.sectors_per_fat, false);
  return true;
}

uint32_t FatTable::get(uint32_t cluster) const {
  if (layout_.fat12) {
    size_t at = size_t(cluster) * 3 / 2;
    uint32_t pair = bytes_[at] | uint32_t(bytes_[at + 1]) << 8;
    return cluster & 1 ? pair >> 4 : pair & 0xFFF;
  }
  size_t at = size_t(cluster) * 2;
  return bytes_[at] | uint32_t(bytes_[at + 1]) << 8;
}

void FatTable::set(uint32_t cluster, uint32_t value) {
  if (layout_.fat12) {
    size_t at = size_t(cluster) * 3 / 2;
    value &= 0xFFF;
    if (cluster & 1) {
      bytes_[at] = uint8_t((bytes_[at] & 0x0F) | (value << 4));
      bytes_[at + 1] = uint8_t(value >> 4);
    } else {
      bytes_[at] = uint8_t(value);
      bytes_[at + 1] = uint8_t((bytes_[at + 1] & 0xF0) | (value >> 8));
    }
    mark_dirty(uint32_t(at));
    mark_dirty(uint32_t(at + 1));
    return;
  }
  size_t at = size_t(cluster) * 2;
  bytes_[at] = uint8_t(value);
  bytes_[at + 1] = uint8_t(value >> 8);
  mark_dirty(uint32_t(at));
}

void FatTable::mark_dirty(uint32_t byte) { dirty_[byte / Layout::kSectorSize] = true; }

bool FatTable::flush(ImageFile& image) {
  // What came before (a file's data, a removed entry) is on the disk before
  // the FAT names it; the FAT is before the entry that follows.
  bool ok = image.barrier();
  if (!ok) {
    discard();
    return false;
  }
  for (uint32_t copy = 0; copy < layout_.fat_count; ++copy) {
    for (uint32_t s = 0; s < layout_.sectors_per_fat; ++s) {
      if (!dirty_[s]) continue;
      size_t at = size_t(s) * Layout::kSectorSize;
      ok = image.write(layout_.fat_offset(copy) + at, bytes_.data() + at, Layout::kSectorSize) && ok;
    }
  }
  ok = ok && image.barrier();
  if (!ok) {
    // What the image holds is no longer known for sure; take back only what was ours.
    discard();
    return false;
  }
  on_disk_ = bytes_;
  dirty_.assign(dirty_.size(), false);
  return true;
}

void FatTable::discard() {
  bytes_ = on_disk_;
  dirty_.assign(dirty_.size(), false);
}

uint32_t FatTable::free_count() const {
  uint32_t n = 0;
  for (uint32_t c = 2; c <= layout_.last_cluster(); ++c) n += get(c) == 0;
  return n;
}

bool FatTable::chain(uint32_t first, std::vector<uint32_t>& out) const {
  out.clear();
  if (first == 0) return true;
  std::vector<bool> seen(layout_.last_cluster() + 1, false);
  uint32_t c = first;
  while (true) {
    if (!valid_cluster(c) || seen[c]) return false;
    seen[c] = true;
    out.push_back(c);
    uint32_t next = get(c);
    if (is_end(next)) return true;
    c = next;  // a free (0), reserved (1) or bad entry is no valid cluster: the loop ends on it
  }
}

}  // namespace host::dosfs::fat
