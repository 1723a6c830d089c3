// The changes to a disk's directories and FAT, each in the order that keeps
// the file system sound at every step.
#include <cstring>

#include "host/dosfs/fat/fat_disk.h"

namespace host::dosfs::fat {

namespace {

// Keeps the low 16 bits only, so a size takes two calls: 12345h is stored as 2345h at 28 and 1h at
// 30.
void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Releases the clusters an operation reserved, whatever became of it: the FAT
// holds those it kept.
struct Reservations {
  FatDisk& disk;
  std::vector<uint32_t> clusters;
  ~Reservations() { disk.release_clusters(clusters); }
};

}  // namespace

// Expects the data to be on the given clusters already; this links them and points the entry at
// the first. A replaced file keeps its old chain allocated until the entry has moved to the new
// one, so an interruption leaves unused clusters rather than an entry on freed ones.
VolumeError FatDisk::commit_file(const VolumePath& file, const std::vector<uint32_t>& clusters, uint32_t size,
                                 uint16_t time, uint16_t date) {
  VolumeError error;
  if (!check_writable(error)) return error;
  DirView dir;
  const Entry* old = nullptr;
  if ((error = locate(file, dir, old)) != VolumeError::None) return error;
  uint8_t name[11];
  if (!pack_name(file.back(), name)) return VolumeError::AccessDenied;
  std::vector<uint32_t> old_chain;
  if (old) {
    // Replacing is refused for a directory, a read-only file or a label, before anything is
    // changed.
    if (old->attr & (kAttrDirectory | kAttrReadOnly | kAttrVolume)) return VolumeError::AccessDenied;
    // The old chain is collected now, while a damaged one can still be refused with nothing
    // written.
    if (!fat_.chain(old->cluster, old_chain)) return VolumeError::Damaged;
  }
  // The destructor runs after the return expression, so the reservation lasts until finish is
  // done. Only a cluster for growing the directory goes in here, not the caller's data clusters.
  Reservations held{*this, {}};
  SlotPlan plan;
  if (!old) {
    if ((error = plan_slot(dir, plan)) != VolumeError::None) return error;
    if (plan.grow) held.clusters.push_back(plan.grow);
  }
  // The data is on its clusters; now the FAT, then the entry.
  for (size_t i = 0; i < clusters.size(); ++i) {
    // Clusters 5, 9, 6 become 5 to 9, 9 to 6, and 6 to the end mark. An empty file sets no links
    // and gets first cluster 0.
    fat_.set(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : fat_.end_mark());
  }
  // The links must be flushed before an entry names them, or the entry could point at clusters the
  // FAT still calls free.
  if (!grow_dir(dir, plan) || !fat_.flush(image_)) return finish(false);
  uint32_t first = clusters.empty() ? 0 : clusters.front();
  uint8_t raw[32];
  if (old) {
    // Starting from the old slot keeps the name, the other attributes and the bytes not set here.
    // As the short name stays, its long name still matches.
    std::memcpy(raw, dir.slots[old->slot].raw, 32);
    raw[11] = uint8_t(raw[11] | kAttrArchive);
    put16(raw + 22, time);
    put16(raw + 24, date);
    put16(raw + 26, first);
    put16(raw + 28, size);
    put16(raw + 30, size >> 16);
    if (!write_slot(dir.slots[old->slot].offset, raw)) return finish(false);
    // The old chain is no one's now.
    free_chain(old_chain);
    return finish(fat_.flush(image_));
  }
  put_entry(raw, name, kAttrArchive, time, date, first, size);
  return finish(write_slot(plan.offset, raw));
}

VolumeError FatDisk::rename(const VolumePath& from, const VolumePath& to) {
  VolumeError error;
  if (!check_writable(error)) return error;
  DirView src, dst;
  const Entry* entry = nullptr;
  const Entry* taken = nullptr;
  if ((error = locate(from, src, entry)) != VolumeError::None) return error;
  if (!entry) return VolumeError::NotFound;
  if ((error = locate(to, dst, taken)) != VolumeError::None) return error;
  // Nothing is replaced, and renaming an entry to its own name ends here too.
  if (taken) return VolumeError::Exists;
  uint8_t name[11];
  if (!pack_name(to.back(), name)) return VolumeError::AccessDenied;
  bool is_dir = entry->attr & kAttrDirectory;
  uint8_t raw[32];
  // Attributes, times, first cluster and size travel with the entry; the file's data is not
  // touched.
  std::memcpy(raw, src.slots[entry->slot].raw, 32);
  std::memcpy(raw, name, 11);
  raw[12] = 0;  // the old name's lower-case flags do not belong to the new one
  if (src.cluster == dst.cluster) {
    // In place, the long name deleted with the same write: it is no name of the new short one.
    std::vector<uint8_t> slots;
    // With first_slot 4 and slot 6, the buffer holds slots 4 and 5 marked deleted and slot 6 with
    // the new name.
    for (size_t i = entry->first_slot; i < entry->slot; ++i) {
      slots.insert(slots.end(), src.slots[i].raw, src.slots[i].raw + 32);
      slots[slots.size() - 32] = kDeleted;
    }
    slots.insert(slots.end(), raw, raw + 32);
    return finish(write_slots(src, entry->first_slot, entry->slot, slots.data()));
  }
  // A directory may not move into itself or below it.
  if (is_dir && inside(dst.cluster, entry->cluster)) return VolumeError::AccessDenied;
  Reservations held{*this, {}};
  SlotPlan plan;
  if ((error = plan_slot(dst, plan)) != VolumeError::None) return error;
  if (plan.grow) held.clusters.push_back(plan.grow);
  // A grown directory must have its new cluster in the FAT before the entry is written there, or
  // the entry would lie outside the chain.
  if (plan.grow && (!grow_dir(dst, plan) || !fat_.flush(image_))) return finish(false);
  // The new entry before the old one goes: a crash between leaves the file
  // named twice, never lost.
  if (!write_slot(plan.offset, raw) || !image_.barrier()) return finish(false);
  if (is_dir) {
    std::vector<Slot> own;
    if (read_slots(image_, layout_, fat_, entry->cluster, own) && own.size() >= 2 && own[1].raw[0] == '.') {
      uint8_t dotdot[32];
      std::memcpy(dotdot, own[1].raw, 32);
      // The ".." slot holds the parent's first cluster, so a move to another directory has to
      // repoint it.
      put16(dotdot + 26, dst.cluster);
      if (!write_slot(own[1].offset, dotdot)) return finish(false);
    }
  }
  // Only the old name goes; the chain is not freed, because the new entry uses it.
  return finish(mark_deleted(src, *entry));
}

// The reverse order of a commit: the entry goes first, then its clusters. Interrupted between the
// two, the disk has clusters no entry names, not an entry whose clusters may be given to another
// file.
VolumeError FatDisk::remove(const VolumePath& file) {
  VolumeError error;
  if (!check_writable(error)) return error;
  DirView dir;
  const Entry* entry = nullptr;
  if ((error = locate(file, dir, entry)) != VolumeError::None) return error;
  if (!entry) return VolumeError::NotFound;
  if (entry->attr & (kAttrDirectory | kAttrReadOnly)) return VolumeError::AccessDenied;
  std::vector<uint32_t> chain;
  if (!fat_.chain(entry->cluster, chain)) return VolumeError::Damaged;
  if (!mark_deleted(dir, *entry)) return finish(false);
  free_chain(chain);
  return finish(fat_.flush(image_));
}

VolumeError FatDisk::make_dir(const VolumePath& path, uint16_t time, uint16_t date) {
  VolumeError error;
  if (!check_writable(error)) return error;
  DirView parent;
  const Entry* taken = nullptr;
  if ((error = locate(path, parent, taken)) != VolumeError::None) return error;
  if (taken) return VolumeError::Exists;
  uint8_t name[11];
  if (!pack_name(path.back(), name)) return VolumeError::AccessDenied;
  Reservations held{*this, {}};
  uint32_t own;
  if (!reserve_cluster(own)) return VolumeError::DiskFull;
  // Held at once, so that a failure to plan the parent's slot gives this cluster back.
  held.clusters.push_back(own);
  SlotPlan plan;
  if ((error = plan_slot(parent, plan)) != VolumeError::None) return error;
  if (plan.grow) held.clusters.push_back(plan.grow);
  // Its own cluster, holding "." and "..", then the FAT, then its entry.
  std::vector<uint8_t> data(layout_.cluster_bytes(), 0);
  uint8_t dots[11];
  std::memset(dots, ' ', 11);
  dots[0] = '.';
  // The rest of the cluster stays zero, and the zero first byte of the third slot is the end mark
  // that live_entries stops at.
  put_entry(data.data(), dots, kAttrDirectory, time, date, own, 0);
  dots[1] = '.';
  put_entry(data.data() + 32, dots, kAttrDirectory, time, date, parent.cluster, 0);
  // Neither the FAT nor the parent refers to this cluster yet, so a failure here leaves the tree
  // as it was.
  if (!write_cluster(own, data.data(), data.size())) return finish(false);
  fat_.set(own, fat_.end_mark());
  // One flush covers both the new directory's end mark and any growth of the parent.
  if (!grow_dir(parent, plan) || !fat_.flush(image_)) return finish(false);
  uint8_t raw[32];
  put_entry(raw, name, kAttrDirectory, time, date, own, 0);
  return finish(write_slot(plan.offset, raw));
}

VolumeError FatDisk::remove_dir(const VolumePath& path) {
  VolumeError error;
  if (!check_writable(error)) return error;
  DirView parent;
  const Entry* entry = nullptr;
  if ((error = locate(path, parent, entry)) != VolumeError::None) return error;
  // A file of that name is reported as not found, just like a missing one.
  if (!entry || !(entry->attr & kAttrDirectory)) return VolumeError::NotFound;
  if (entry->attr & kAttrReadOnly) return VolumeError::AccessDenied;
  std::vector<uint32_t> chain;
  bool empty = false;
  // Both checks come before the first write, so a damaged or filled directory is left as it was.
  if (!fat_.chain(entry->cluster, chain) || !directory_empty(entry->cluster, empty)) return VolumeError::Damaged;
  if (!empty) return VolumeError::NotEmpty;
  if (!mark_deleted(parent, *entry)) return finish(false);
  free_chain(chain);
  return finish(fat_.flush(image_));
}

// Hands edit a copy of the short entry's 32 bytes and writes back that one slot, with no FAT
// change. An edit must leave the name bytes alone: the checksum in the long-name slots depends on
// them.
VolumeError FatDisk::rewrite_entry(const VolumePath& path, const std::function<void(uint8_t* raw)>& edit) {
  VolumeError error;
  if (!check_writable(error)) return error;
  DirView dir;
  const Entry* entry = nullptr;
  if ((error = locate(path, dir, entry)) != VolumeError::None) return error;
  if (!entry) return VolumeError::NotFound;
  uint8_t raw[32];
  std::memcpy(raw, dir.slots[entry->slot].raw, 32);
  edit(raw);
  return finish(write_slot(dir.slots[entry->slot].offset, raw));
}

// Read-only entries are not refused here or in rewrite_entry, so R can be cleared again.
VolumeError FatDisk::set_attributes(const VolumePath& path, uint8_t attr) {
  // What kind of entry it is stays; only R, H, S and A change.
  return rewrite_entry(path, [attr](uint8_t* raw) { raw[11] = uint8_t((raw[11] & ~0x27) | (attr & 0x27)); });
}

VolumeError FatDisk::set_time(const VolumePath& path, uint16_t time, uint16_t date) {
  return rewrite_entry(path, [time, date](uint8_t* raw) {
    put16(raw + 22, time);
    put16(raw + 24, date);
  });
}

}  // namespace host::dosfs::fat
