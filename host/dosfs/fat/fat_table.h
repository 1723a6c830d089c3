#pragma once
#include <cstdint>
#include <vector>

#include "host/dosfs/fat/image_file.h"
#include "host/dosfs/fat/layout.h"

namespace host::dosfs::fat {

// The file allocation table, held in memory as the first copy on the image
// reads; changes are written to every copy at once, so that they stay alike.
class FatTable {
 public:
  bool load(const ImageFile& image, const Layout& layout);

  uint32_t get(uint32_t cluster) const;
  void set(uint32_t cluster, uint32_t value);
  // Writes the sectors changed since the last flush to every copy.
  bool flush(ImageFile& image);
  // Forgets unwritten changes: the table as the image holds it.
  void discard();

  bool valid_cluster(uint32_t c) const { return c >= 2 && c <= layout_.last_cluster(); }
  bool is_end(uint32_t value) const { return value >= layout_.end_of_chain(); }
  uint32_t end_mark() const { return layout_.fat12 ? 0xFFF : 0xFFFF; }
  uint32_t free_count() const;

  // The clusters of the chain from first, in order; false when the chain
  // loops, leaves the disk, or meets a free or reserved entry. first 0 is the
  // empty chain.
  bool chain(uint32_t first, std::vector<uint32_t>& out) const;

 private:
  void mark_dirty(uint32_t byte);

  Layout layout_;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> on_disk_;
  std::vector<bool> dirty_;  // a flag per sector of one copy
};

}  // namespace host::dosfs::fat
