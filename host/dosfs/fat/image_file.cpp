/*
 * Gives the FAT code bounded access to one disk image through a single descriptor. open() settles
 * whether writing is possible and records the file's size, times and identity; lock() comes after
 * it and needs that descriptor. Reads and writes are checked against the recorded size, while
 * changed_elsewhere() and replaced() compare the rest of that record with the file as it is now.
 * The program's own writes move the modification time too, so note_state() has to follow them or
 * they look like another program's.
 */
#include "host/dosfs/fat/image_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::dosfs::fat {

namespace {

// Root may write into a file whose mode forbids it; a write-protected image
// is one whose mode says so, whoever runs us.
bool mode_forbids_writing(const struct stat& st) { return (st.st_mode & 0222) == 0; }

bool on_read_only_fs(int fd) {
  struct statvfs vfs;
  return fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

}  // namespace

bool ImageFile::open(const std::string& path, std::string& reason) {
  close();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    reason = std::string("cannot open the image: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "the image is not a regular file";
    return false;
  }
  bool want_write = !mode_forbids_writing(st);
  // A failed read-write open is not final: the read-only attempt below decides, and its errno is
  // the one reported.
  int fd = want_write ? ::open(path.c_str(), O_RDWR | O_CLOEXEC) : -1;
  if (fd < 0) {
    want_write = false;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    reason = std::string("cannot open the image: ") + std::strerror(errno);
    return false;
  }
  fd_.reset(fd);
  writable_ = want_write && !on_read_only_fs(fd);
  note_state();
  return true;
}

bool ImageFile::lock(std::string& reason) {
  if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return true;
  reason = errno == EWOULDBLOCK ? "the image is in use by another program"
                                : std::string("cannot lock the image: ") + std::strerror(errno);
  close();
  return false;
}

void ImageFile::close() { fd_.reset(); }  // the lock goes with the descriptor

namespace {

// All of length bytes at offset through pread or pwrite, which may do less.
template <typename Io, typename Byte>
bool whole(Io io, int fd, Byte* p, size_t length, uint64_t offset) {
  while (length > 0) {
    ssize_t n = io(fd, p, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the end of the file came early; counting it as failure also keeps the loop from
    // spinning.
    if (n <= 0) return false;
    p += n;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ImageFile::read(uint64_t offset, void* buf, size_t length) const {
  // Subtracting avoids the overflow that offset + length could have: with size_ 1024 and offset
  // 1000, 24 bytes pass and 25 are refused.
  if (!fd_.valid() || offset > size_ || length > size_ - offset) return false;
  return whole(pread, fd_.get(), static_cast<char*>(buf), length, offset);
}

bool ImageFile::write(uint64_t offset, const void* data, size_t length) {
  // Never past the end: the image does not grow.
  if (!fd_.valid() || !writable_ || offset > size_ || length > size_ - offset) return false;
  if (writes_left_ == 0) return false;
  // Counts calls, not bytes: after stop_after(2) two writes go through and the third returns
  // false. A negative count is left alone.
  if (writes_left_ > 0) --writes_left_;
  // Set before the transfer, since a write that fails midway may already have changed part of the
  // image.
  written_ = true;
  return whole(pwrite, fd_.get(), static_cast<const char*>(data), length, offset);
}

bool ImageFile::changed_elsewhere() const {
  struct stat st;
  if (!fd_.valid() || fstat(fd_.get(), &st) != 0) return false;
  return static_cast<uint64_t>(st.st_size) != size_ || st.st_mtim.tv_sec != mtime_sec_ ||
         st.st_mtim.tv_nsec != mtime_nsec_;
}

bool ImageFile::replaced(const std::string& path) const {
  struct stat st;
  if (!fd_.valid() || ::stat(path.c_str(), &st) != 0) return false;
  // The descriptor stays on the old inode after a rename, so only looking up the path again shows
  // the new file.
  return uint64_t(st.st_dev) != device_ || uint64_t(st.st_ino) != inode_;
}

void ImageFile::note_state() {
  struct stat st;
  if (!fd_.valid() || fstat(fd_.get(), &st) != 0) return;
  size_ = static_cast<uint64_t>(st.st_size);
  mtime_sec_ = st.st_mtim.tv_sec;
  mtime_nsec_ = st.st_mtim.tv_nsec;
  device_ = uint64_t(st.st_dev);
  inode_ = uint64_t(st.st_ino);
}

void ImageFile::sync() {
  if (fd_.valid() && writable_) fsync(fd_.get());
}

bool ImageFile::barrier() {
  // Without a write since the last barrier there is nothing to order, so the flush is skipped.
  if (!fd_.valid() || !writable_ || !written_) return true;
  written_ = false;
  return fdatasync(fd_.get()) == 0;
}

}  // namespace host::dosfs::fat
