/*
 * Serves a FAT image through a cached layout and table, while directories are read from the image
 * again at each call. The outward calls here run refresh() first, so a swapped or altered image is
 * noticed before anything is looked up, then walk down from the root with find_dir. load()
 * rebuilds the cached state and counts a new generation, which voids readers and writers opened
 * earlier. The later functions are steps for changing a directory: table edits stay in memory
 * until flushed, while slot writes go straight to the image.
 */
#include "host/dosfs/fat/fat_disk.h"

#include <cstring>

namespace host::dosfs::fat {

std::shared_ptr<FatDisk> FatDisk::open(const std::string& path, std::string& reason) {
  // Must be owned by a shared_ptr: open_read and create hand out shared_from_this().
  auto disk = std::make_shared<FatDisk>();
  disk->path_ = path;
  if (!disk->image_.open(path, reason)) return nullptr;
  // load() reads the layout again but drops its reason, so this first reading is the one that can
  // tell the caller why an image is refused.
  if (!read_layout(disk->image_, disk->layout_, reason) || !disk->image_.lock(reason)) return nullptr;
  if (!disk->load()) {
    reason = "the image's FAT cannot be read";
    return nullptr;
  }
  return disk;
}

// The generation moves even when the reading fails, so older readers and writers stop either way.
// Reservations are dropped with it; a FatWriter compares generations before releasing clusters, as
// they may be another's by then.
bool FatDisk::load() {
  ++generation_;
  std::string reason;
  usable_ = read_layout(image_, layout_, reason) && fat_.load(image_, layout_);
  short_image_ = usable_ && (image_.size() < layout_.end() || layout_.spills);
  reserved_.assign(layout_.last_cluster() + 1, false);
  next_free_ = 2;
  return usable_;
}

// A disk let go on purpose stays closed here. After a replacement, let_go() sets given_up_ but
// take_back() clears it, so a reopening that fails is tried again at the next call.
void FatDisk::refresh() {
  if (!image_.is_open() && !given_up_) {
    take_back();  // lost when the path changed hands: try again
  } else if (image_.is_open() && image_.replaced(path_)) {
    let_go();
    take_back();
  } else if (image_.is_open() && image_.changed_elsewhere()) {
    // Noted before the reading, so that a change made while load() runs still shows up next time.
    image_.note_state();
    load();
  }
}

void FatDisk::let_go() {
  image_.sync();
  image_.close();
  usable_ = false;
  given_up_ = true;
}

void FatDisk::take_back() {
  given_up_ = false;
  std::string reason;
  if (!image_.is_open() && image_.open(path_, reason) && image_.lock(reason)) load();
}

// An unusable disk is also not writable, so usable_ is tested first to tell damage from a mere
// read-only image.
bool FatDisk::check_writable(VolumeError& error) {
  refresh();
  if (!usable_) {
    error = VolumeError::Damaged;
    return false;
  }
  if (!writable()) {
    error = VolumeError::AccessDenied;
    return false;
  }
  return true;
}

// Cluster 0 stands for the root. Each round reads one directory, then looks up the next name in
// it: for A\B that is the root, A and B, and the third round returns with B in view.
VolumeError FatDisk::find_dir(const VolumePath& dir, DirView& view) {
  if (!usable_) return VolumeError::Damaged;
  view.cluster = 0;
  for (size_t i = 0;; ++i) {
    if (!read_slots(image_, layout_, fat_, view.cluster, view.slots)) return VolumeError::Damaged;
    view.entries = live_entries(view.slots);
    if (i == dir.size()) return VolumeError::None;
    const Entry* e = find_entry(view.entries, dir[i]);
    if (!e || !(e->attr & kAttrDirectory)) return VolumeError::NotFound;
    // Following the 0 would lead back to the root and list it as this directory.
    if (e->cluster == 0) return VolumeError::Damaged;  // a directory with no cluster of its own
    view.cluster = e->cluster;
  }
}

// A missing last name is no error: the result is None with entry null, and callers must test both.
// Keep parent alive and unchanged while entry is in use.
VolumeError FatDisk::locate(const VolumePath& path, DirView& parent, const Entry*& entry) {
  entry = nullptr;
  if (path.empty()) return VolumeError::AccessDenied;  // the root has no entry
  VolumeError error = find_dir(VolumePath(path.begin(), path.end() - 1), parent);
  if (error != VolumeError::None) return error;
  entry = find_entry(parent.entries, path.back());
  return VolumeError::None;
}

VolumeError FatDisk::list(const VolumePath& dir, std::vector<Entry>& out, uint32_t& dir_cluster) {
  refresh();
  DirView view;
  VolumeError error = find_dir(dir, view);
  if (error != VolumeError::None) return error;
  out = std::move(view.entries);
  dir_cluster = view.cluster;
  return VolumeError::None;
}

std::string FatDisk::label() {
  refresh();
  std::vector<Slot> slots;
  if (!usable_ || !read_slots(image_, layout_, fat_, 0, slots)) return {};
  return label_of(slots);
}

// Clusters reserved by unfinished writes still count as free, since the table does not show them
// until commit.
void FatDisk::figures(FatInfo& info, uint64_t& free_bytes) {
  refresh();
  info = FatInfo{};
  free_bytes = 0;
  if (!usable_) return;
  info.sectors_per_cluster = uint8_t(layout_.sectors_per_cluster);
  info.fat_id = layout_.media;
  info.clusters = uint16_t(layout_.clusters);
  info.bytes_per_sector = uint16_t(Layout::kSectorSize);
  free_bytes = uint64_t(fat_.free_count()) * layout_.cluster_bytes();
}

// Takes the first unused or deleted slot. With 2048-byte clusters, 64 slots each, growth is
// refused from 65472 slots on.
VolumeError FatDisk::plan_slot(DirView& dir, SlotPlan& plan) {
  for (size_t i = 0; i < dir.slots.size(); ++i) {
    uint8_t first = dir.slots[i].raw[0];
    if (first == 0x00 || first == kDeleted) {
      plan = SlotPlan{i, 0, dir.slots[i].offset};
      return VolumeError::None;
    }
  }
  // The root cannot grow; a subdirectory grows by a cluster, up to what DOS can count in it.
  if (dir.cluster == 0 || dir.slots.size() >= 65536 - layout_.cluster_bytes() / 32) return VolumeError::DiskFull;
  // Only reserved in memory; the directory is untouched until grow_dir().
  uint32_t c;
  if (!reserve_cluster(c)) return VolumeError::DiskFull;
  plan = SlotPlan{dir.slots.size(), c, layout_.cluster_offset(c)};
  return VolumeError::None;
}

// Zeroed before it is linked, so old data never reads as entries. The chain is checked before the
// first set(), and is not empty because plan_slot() never grows cluster 0.
bool FatDisk::grow_dir(const DirView& dir, const SlotPlan& plan) {
  if (plan.grow == 0) return true;
  std::vector<uint8_t> zero(layout_.cluster_bytes(), 0);
  if (!write_cluster(plan.grow, zero.data(), zero.size())) return false;
  std::vector<uint32_t> chain;
  if (!fat_.chain(dir.cluster, chain)) return false;
  fat_.set(chain.back(), plan.grow);
  fat_.set(plan.grow, fat_.end_mark());
  return true;
}

bool FatDisk::write_slot(uint64_t offset, const uint8_t raw[32]) { return image_.write(offset, raw, 32); }

bool FatDisk::write_slots(const DirView& dir, size_t first, size_t last, const uint8_t* raw) {
  // Slots that lie side by side go in one write, so that no crash splits a
  // long name from its short entry; a run across clusters goes in pieces.
  for (size_t i = first; i <= last;) {
    // With 512-byte clusters, 16 slots each, slots 14 to 17 go as 14-15 and 16-17 unless the two
    // clusters are neighbours.
    size_t n = 1;
    while (i + n <= last && dir.slots[i + n].offset == dir.slots[i].offset + 32 * n) ++n;
    if (!image_.write(dir.slots[i].offset, raw + (i - first) * 32, n * 32)) return false;
    i += n;
  }
  return true;
}

bool FatDisk::mark_deleted(const DirView& dir, const Entry& entry) {
  std::vector<uint8_t> raw;
  for (size_t i = entry.first_slot; i <= entry.slot; ++i) {
    raw.insert(raw.end(), dir.slots[i].raw, dir.slots[i].raw + 32);
    raw[raw.size() - 32] = kDeleted;
  }
  return write_slots(dir, entry.first_slot, entry.slot, raw.data());
}

// Pulls the search start back: with next_free_ at 50, freeing 20, 35 sets it to 20.
void FatDisk::free_chain(const std::vector<uint32_t>& clusters) {
  for (uint32_t c : clusters) fat_.set(c, 0);
  if (!clusters.empty() && clusters.front() < next_free_) next_free_ = clusters.front();
}

// empty means something only when the result is true.
bool FatDisk::directory_empty(uint32_t cluster, bool& empty) {
  std::vector<Slot> slots;
  if (!read_slots(image_, layout_, fat_, cluster, slots)) return false;
  empty = true;
  for (const Slot& s : slots) {
    if (s.raw[0] == 0x00) break;
    if (s.raw[0] == kDeleted || s.raw[0] == '.') continue;
    if ((s.raw[11] & 0x3F) == kAttrLongName) continue;  // stray parts hold no file
    empty = false;
    break;
  }
  return true;
}

// An unreadable directory counts as inside, the refusing answer. With 9 under 5 under the root,
// ancestor 5 is met at the second step; ancestor 7 gives 9, 5, 0 and false.
bool FatDisk::inside(uint32_t dir_cluster, uint32_t ancestor) {
  // Up the ".." entries, at most as many steps as there are clusters.
  for (uint32_t steps = 0; dir_cluster != 0 && steps <= layout_.clusters; ++steps) {
    if (dir_cluster == ancestor) return true;
    std::vector<Slot> slots;
    if (!read_slots(image_, layout_, fat_, dir_cluster, slots) || slots.size() < 2) return true;
    dir_cluster = entry_cluster(slots[1].raw);
  }
  return dir_cluster == ancestor;
}

// The state is noted after failures too, so refresh() does not take our own partial writes for
// another program's.
VolumeError FatDisk::finish(bool ok) {
  image_.note_state();
  if (ok) return VolumeError::None;
  fat_.discard();
  return VolumeError::Damaged;
}

}  // namespace host::dosfs::fat
