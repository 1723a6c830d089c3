#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "host/common/unique_fd.h"

namespace host::dosfs::fat {

// The host file holding a disk image, open once under an exclusive advisory
// lock (once it is known to be one) so that two programs never write one
// image at the same time. Offsets
// are bytes from the start of the file.
class ImageFile {
 public:
  ImageFile() = default;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // Opens path; read-only when the file or its file system cannot be
  // written. False with a reason for the user when it cannot be had.
  bool open(const std::string& path, std::string& reason);
  // Takes the lock, or closes the file and says why not.
  bool lock(std::string& reason);
  void close();
  bool is_open() const { return fd_.valid(); }
  bool writable() const { return writable_; }
  uint64_t size() const { return size_; }

  // Whole reads and writes only; false on a short or failed transfer.
  bool read(uint64_t offset, void* buf, size_t length) const;
  bool write(uint64_t offset, const void* data, size_t length);

  // Whether another program changed the file since it was opened or last
  // noted (its size or modification time moved).
  bool changed_elsewhere() const;
  // Whether the path now names another file (one written beside it and
  // renamed over it): then the file must be opened again.
  bool replaced(const std::string& path) const;
  // Takes the file as it is now as our own state: after our own writes.
  void note_state();
  // Pushes what was written to the disk, before another program takes the file.
  void sync();
  // What was written so far reaches the disk before anything written after:
  // the order that keeps the file system sound must hold through a power cut
  // too, not only when the program is stopped. False when the disk failed.
  bool barrier();
  // Lets only the next writes through, as if the machine stopped after them:
  // what a crash leaves, for the tests of the order of writes. -1: no limit.
  void stop_after(long writes) { writes_left_ = writes; }
  long writes_left() const { return writes_left_; }

 private:
  host::common::UniqueFd fd_;
  bool writable_ = false;
  uint64_t size_ = 0;
  int64_t mtime_sec_ = 0;
  long mtime_nsec_ = 0;
  uint64_t device_ = 0, inode_ = 0;
  long writes_left_ = -1;
  bool written_ = false;  // since the last barrier
};

}  // namespace host::dosfs::fat
