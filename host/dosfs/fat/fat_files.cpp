// Files read and written in clusters.
#include <algorithm>
#include <cstring>

#include "host/dosfs/fat/fat_disk.h"

namespace host::dosfs::fat {

namespace {

class FatReader : public DirectReader {
 public:
  FatReader(std::shared_ptr<FatDisk> disk, std::vector<uint32_t> clusters, uint32_t size)
      : DirectReader(size), disk_(std::move(disk)), clusters_(std::move(clusters)), generation_(disk_->generation()) {}

  long read(char* buf, size_t capacity) override {
    // Another program rewrote the image: these clusters may hold anything now.
    if (disk_->generation() != generation_) return -1;
    const Layout& l = disk_->layout();
    size_t done = 0;
    while (done < capacity && pos_ < size_) {
      uint32_t index = pos_ / l.cluster_bytes();
      uint32_t within = pos_ % l.cluster_bytes();
      // Through neighbouring clusters in one read.
      size_t run = 1;
      while (run * l.cluster_bytes() - within < capacity - done && index + run < clusters_.size() &&
             clusters_[index + run] == clusters_[index] + run) {
        ++run;
      }
      size_t n = std::min<size_t>({capacity - done, run * l.cluster_bytes() - within, size_ - pos_});
      if (!disk_->read_bytes(l.cluster_offset(clusters_[index]) + within, buf + done, n)) {
        return done ? long(done) : -1;
      }
      done += n;
      pos_ += uint32_t(n);
    }
    return long(done);
  }

 private:
  std::shared_ptr<FatDisk> disk_;
  std::vector<uint32_t> clusters_;
  uint64_t generation_;
};

// Fills free clusters as the data comes; only commit gives them to the file,
// so an abandoned or failed write leaves the FAT and the directory as they were.
class FatWriter : public VolumeWriter {
 public:
  FatWriter(std::shared_ptr<FatDisk> disk, VolumePath path)
      : disk_(std::move(disk)), path_(std::move(path)), generation_(disk_->generation()) {
    const size_t cluster = disk_->layout().cluster_bytes();
    batch_ = (kBatch + cluster - 1) / cluster * cluster;
    pending_.reserve(batch_);
  }
  ~FatWriter() override {
    // Once the disk was read again its reservations were dropped; some may be another write's now.
    if (disk_->generation() == generation_) disk_->release_clusters(clusters_);
  }

  long write(const char* data, size_t length) override {
    if (failed_) return -1;
    if (length > UINT32_MAX - size_) return fail();  // past what a FAT entry can count
    size_t done = 0;
    while (done < length) {
      size_t n = std::min(length - done, batch_ - pending_.size());
      pending_.insert(pending_.end(), data + done, data + done + n);
      done += n;
      if (pending_.size() == batch_ && !put_pending()) return fail();
    }
    size_ += uint32_t(length);
    return long(length);
  }

  bool commit(uint16_t time, uint16_t date) override {
    disk_->refresh();
    if (failed_ || disk_->generation() != generation_) return false;
    if (!pending_.empty() && !put_pending()) {
      fail();
      return false;
    }
    if (disk_->commit_file(path_, clusters_, size_, time, date) != VolumeError::None) return false;
    // The FAT holds them now: no longer ours to keep from others.
    disk_->release_clusters(clusters_);
    clusters_.clear();
    failed_ = true;     // one commit only
    return true;
  }

 private:
  long fail() {
    failed_ = true;
    return -1;
  }
  // The pending data onto free clusters, a run of neighbours in one write.
  bool put_pending() {
    const size_t cluster = disk_->layout().cluster_bytes();
    pending_.resize((pending_.size() + cluster - 1) / cluster * cluster, 0);
    const size_t first = clusters_.size();
    for (size_t at = 0; at < pending_.size(); at += cluster) {
      uint32_t c;
      if (!disk_->reserve_cluster(c)) return false;
      clusters_.push_back(c);
    }
    bool ok = disk_->write_clusters(clusters_.data() + first, clusters_.size() - first, pending_.data());
    pending_.clear();
    return ok;
  }

  static constexpr size_t kBatch = 32768;

  std::shared_ptr<FatDisk> disk_;
  VolumePath path_;
  uint64_t generation_;
  std::vector<uint32_t> clusters_;
  std::vector<uint8_t> pending_;
  size_t batch_ = 0;
  uint32_t size_ = 0;
  bool failed_ = false;
};

}  // namespace

bool FatDisk::reserve_cluster(uint32_t& cluster) {
  const uint32_t last = layout_.last_cluster();
  for (uint32_t tried = 0, c = next_free_; tried < layout_.clusters; ++tried, c = c < last ? c + 1 : 2) {
    if (c < 2 || c > last) c = 2;
    if (fat_.get(c) == 0 && !reserved_[c]) {
      reserved_[c] = true;
      next_free_ = c < last ? c + 1 : 2;
      cluster = c;
      return true;
    }
  }
  return false;
}

void FatDisk::release_clusters(const std::vector<uint32_t>& clusters) {
  for (uint32_t c : clusters) {
    if (c < reserved_.size()) reserved_[c] = false;
  }
}

bool FatDisk::write_clusters(const uint32_t* clusters, size_t count, const uint8_t* data) {
  const size_t bytes = layout_.cluster_bytes();
  bool ok = true;
  for (size_t i = 0; i < count && ok;) {
    size_t run = 1;
    while (i + run < count && clusters[i + run] == clusters[i] + run) ++run;
    ok = fat_.valid_cluster(clusters[i]) && fat_.valid_cluster(clusters[i + run - 1]) &&
         image_.write(layout_.cluster_offset(clusters[i]), data + i * bytes, run * bytes);
    i += run;
  }
  image_.note_state();
  return ok;
}

bool FatDisk::write_cluster(uint32_t cluster, const uint8_t* data, size_t length) {
  if (!fat_.valid_cluster(cluster) || length > layout_.cluster_bytes()) return false;
  bool ok = image_.write(layout_.cluster_offset(cluster), data, length);
  image_.note_state();
  return ok;
}

std::unique_ptr<VolumeReader> FatDisk::open_read(const VolumePath& file, VolumeError& error) {
  refresh();
  DirView dir;
  const Entry* entry = nullptr;
  if ((error = locate(file, dir, entry)) != VolumeError::None) return nullptr;
  if (!entry || entry->attr & kAttrDirectory) {
    error = VolumeError::NotFound;
    return nullptr;
  }
  std::vector<uint32_t> chain;
  // The chain must hold the whole size; a longer one is read as far as the size goes.
  if (!fat_.chain(entry->cluster, chain) ||
      uint64_t(chain.size()) * layout_.cluster_bytes() < entry->size) {
    error = VolumeError::Damaged;
    return nullptr;
  }
  error = VolumeError::None;
  return std::make_unique<FatReader>(shared_from_this(), std::move(chain), entry->size);
}

std::unique_ptr<VolumeWriter> FatDisk::create(const VolumePath& file, VolumeError& error) {
  if (!check_writable(error)) return nullptr;
  DirView dir;
  const Entry* old = nullptr;
  if ((error = locate(file, dir, old)) != VolumeError::None) return nullptr;
  uint8_t name[11];
  if (!pack_name(file.back(), name) ||
      (old && old->attr & (kAttrDirectory | kAttrReadOnly | kAttrVolume))) {
    error = VolumeError::AccessDenied;
    return nullptr;
  }
  // The chain it replaces must be sound to be freed: refused before any data is written.
  std::vector<uint32_t> chain;
  if (old && !fat_.chain(old->cluster, chain)) {
    error = VolumeError::Damaged;
    return nullptr;
  }
  error = VolumeError::None;
  return std::make_unique<FatWriter>(shared_from_this(), file);
}

}  // namespace host::dosfs::fat
