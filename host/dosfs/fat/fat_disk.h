#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/api/dosfs.h"
#include "host/dosfs/fat/directory.h"
#include "host/dosfs/fat/fat_table.h"
#include "host/dosfs/fat/image_file.h"
#include "host/dosfs/fat/layout.h"
#include "host/dosfs/volume.h"

namespace host::dosfs::fat {

// A FAT12/16 file system in an image file, by DOS paths. Every change goes in
// the order that leaves a sound file system wherever a crash stops it: data,
// then the FAT copies, then the directory entry; removal the other way round.
// A damaged chain or directory fails the operation that meets it and changes
// nothing.
class FatDisk : public std::enable_shared_from_this<FatDisk> {
 public:
  // The disk of the image at path, or nullptr with the reason it cannot be used.
  static std::shared_ptr<FatDisk> open(const std::string& path, std::string& reason);

  const Layout& layout() const { return layout_; }
  const std::string& path() const { return path_; }
  bool writable() const { return usable_ && image_.writable() && !short_image_; }
  bool usable() const { return usable_; }
  // Counts the times the disk was read again: a write begun before is void.
  uint64_t generation() const { return generation_; }

  // The image's writes stop after this many more (for the tests of crashes).
  void stop_writing_after(long writes) { image_.stop_after(writes); }
  long writes_left() const { return image_.writes_left(); }

  // Reads the disk again when another program changed the image.
  void refresh();
  // Gives the file up (written, synced, unlocked), and takes it again.
  void let_go();
  void take_back();

  // The entries of a directory; dir_cluster gets the directory's first
  // cluster (0 for the root), which with an entry's slot names the entry.
  VolumeError list(const VolumePath& dir, std::vector<Entry>& out, uint32_t& dir_cluster);
  std::string label();
  void figures(FatInfo& info, uint64_t& free_bytes);

  std::unique_ptr<VolumeReader> open_read(const VolumePath& file, VolumeError& error);
  std::unique_ptr<VolumeWriter> create(const VolumePath& file, VolumeError& error);
  VolumeError rename(const VolumePath& from, const VolumePath& to);
  VolumeError remove(const VolumePath& file);
  VolumeError make_dir(const VolumePath& dir, uint16_t time, uint16_t date);
  VolumeError remove_dir(const VolumePath& dir);
  VolumeError set_attributes(const VolumePath& path, uint8_t attr);
  VolumeError set_time(const VolumePath& path, uint16_t time, uint16_t date);

  // For the reader and writer of a file.
  bool read_bytes(uint64_t offset, void* buf, size_t length) const { return image_.read(offset, buf, length); }
  // A free cluster kept from others until released or committed; false when none is left.
  bool reserve_cluster(uint32_t& cluster);
  void release_clusters(const std::vector<uint32_t>& clusters);
  bool write_cluster(uint32_t cluster, const uint8_t* data, size_t length);
  // Whole clusters, data holding count of them in order.
  bool write_clusters(const uint32_t* clusters, size_t count, const uint8_t* data);
  // Makes the written clusters the file path, replacing what was there.
  VolumeError commit_file(const VolumePath& file, const std::vector<uint32_t>& clusters, uint32_t size,
                          uint16_t time, uint16_t date);

 private:
  struct DirView {
    uint32_t cluster = 0;
    std::vector<Slot> slots;
    std::vector<Entry> entries;
  };
  // Where a new entry goes: a free slot, or the first of a cluster the
  // directory grows by.
  struct SlotPlan {
    size_t slot = 0;
    uint32_t grow = 0;  // the new cluster, 0 when the directory keeps its size
    uint64_t offset = 0;
  };

  bool load();
  bool check_writable(VolumeError& error);
  VolumeError find_dir(const VolumePath& dir, DirView& view);
  // The directory holding path's last name, and that name's entry (nullptr when not there).
  VolumeError locate(const VolumePath& path, DirView& parent, const Entry*& entry);
  VolumeError plan_slot(DirView& dir, SlotPlan& plan);
  // Zeroes a cluster the directory grows by and links it; the caller flushes the FAT.
  bool grow_dir(const DirView& dir, const SlotPlan& plan);
  bool write_slot(uint64_t offset, const uint8_t raw[32]);
  // An existing entry's 32 bytes, changed in place by edit (attributes, times).
  VolumeError rewrite_entry(const VolumePath& path, const std::function<void(uint8_t* raw)>& edit);
  // The slots first..last of dir from raw, 32 bytes each.
  bool write_slots(const DirView& dir, size_t first, size_t last, const uint8_t* raw);
  // An entry and its long name's slots deleted together.
  bool mark_deleted(const DirView& dir, const Entry& entry);
  // Frees a chain in the table; the caller flushes.
  void free_chain(const std::vector<uint32_t>& clusters);
  bool directory_empty(uint32_t cluster, bool& empty);
  bool inside(uint32_t dir_cluster, uint32_t ancestor);
  VolumeError finish(bool ok);

  std::string path_;
  ImageFile image_;
  Layout layout_;
  FatTable fat_;
  std::vector<bool> reserved_;
  uint32_t next_free_ = 2;
  bool usable_ = false;
  bool given_up_ = false;  // let go of, for another program: not ours until taken back
  bool short_image_ = false;  // the file or partition ends before the file system does: read only
  uint64_t generation_ = 0;
};

}  // namespace host::dosfs::fat
