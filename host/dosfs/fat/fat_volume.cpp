/*
 * Presents a FatDisk as a drive's volume, passing calls on and turning its entries into the
 * volume's own kind. The disk is shared with the readers and writers handed out, so it outlives
 * this object while one of them is open. Nothing is cached here: kind, writability and path come
 * from the disk's current state.
 */
#include "host/dosfs/fat/fat_volume.h"

#include <ctime>

#include "host/dosfs/dos_time.h"

namespace host::dosfs::fat {

std::unique_ptr<FatVolume> FatVolume::open(const std::string& path, std::string& reason) {
  auto disk = FatDisk::open(path, reason);
  if (!disk) return nullptr;
  // The constructor is private, out of make_unique's reach.
  return std::unique_ptr<FatVolume>(new FatVolume(std::move(disk)));
}

Volume::Kind FatVolume::kind() const { return disk_->layout().floppy ? Kind::FloppyImage : Kind::HardDiskImage; }
// Also true while the disk is unusable, for instance after let_go().
bool FatVolume::read_only() const { return !disk_->writable(); }
const std::string& FatVolume::host_file() const { return disk_->path(); }
void FatVolume::refresh() { disk_->refresh(); }

// On failure out keeps what it held.
bool FatVolume::list(const VolumePath& dir, std::vector<VolumeEntry>& out) {
  std::vector<Entry> entries;
  // Becomes the upper half of each id: cluster 5, slot 3 gives 0x500000004. Adding 1 keeps the
  // root's slot 0 from getting id 0.
  uint32_t cluster = 0;
  if (disk_->list(dir, entries, cluster) != VolumeError::None) return false;
  out.clear();
  out.reserve(entries.size());
  for (Entry& e : entries) {
    VolumeEntry v;
    v.name = std::move(e.name);
    v.attr = e.attr;
    v.time = e.time;
    v.date = e.date;
    // A directory shows size 0 whatever its entry's size field holds.
    v.size = e.attr & kAttrDirectory ? 0 : e.size;
    // Its directory and its place there: the same while the entry stays.
    v.id = (uint64_t(cluster) << 32 | e.slot) + 1;
    v.long_name = std::move(e.long_name);
    out.push_back(std::move(v));
  }
  return true;
}

std::unique_ptr<VolumeReader> FatVolume::open_read(const VolumePath& file, VolumeError& error) {
  return disk_->open_read(file, error);
}
std::unique_ptr<VolumeWriter> FatVolume::create(const VolumePath& file, VolumeError& error) {
  return disk_->create(file, error);
}
VolumeError FatVolume::rename(const VolumePath& from, const VolumePath& to) { return disk_->rename(from, to); }
VolumeError FatVolume::remove(const VolumePath& file) { return disk_->remove(file); }

// The caller gives no time, so the new directory is stamped with the host's clock.
VolumeError FatVolume::make_dir(const VolumePath& dir) {
  uint16_t time, date;
  pack_dos_time(::time(nullptr), time, date);
  return disk_->make_dir(dir, time, date);
}

VolumeError FatVolume::remove_dir(const VolumePath& dir) { return disk_->remove_dir(dir); }
VolumeError FatVolume::set_attributes(const VolumePath& path, uint8_t attr) {
  return disk_->set_attributes(path, attr);
}
VolumeError FatVolume::set_time(const VolumePath& file, uint16_t time, uint16_t date) {
  return disk_->set_time(file, time, date);
}
void FatVolume::fat_info(FatInfo& info, uint64_t& free_bytes) { disk_->figures(info, free_bytes); }
std::string FatVolume::label() { return disk_->label(); }
// Closes the image for open readers and writers as well; once take_back() has loaded it again, the
// new generation keeps them void.
void FatVolume::let_go() { disk_->let_go(); }
void FatVolume::take_back() { disk_->take_back(); }

}  // namespace host::dosfs::fat
