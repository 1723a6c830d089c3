#include "host/interpreter/host_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>

#include "host/common/os_calls.h"
#include "host/common/temporary_files.h"
#include "host/common/unique_fd.h"
#include "host/common/write_all.h"

namespace host::interpreter {
namespace {

constexpr int kTemporaryAttempts = 100;
constexpr size_t kChunk = 65536;

CopyFailure failure_of(int err) {
  if (err == ENOSPC || err == EFBIG || err == EDQUOT) return CopyFailure::DiskFull;
  if (err == EACCES || err == EPERM || err == EROFS) return CopyFailure::AccessDenied;
  return CopyFailure::CreationError;
}

// A fresh file in dir that no one else names, private until it is whole.
int create_temporary(int dir, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = ".kob-copy-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Copies in from at to the end, or to until when that is not -1, to the same
// offsets of out. false with errno set when reading or writing fails.
bool copy_range(int in, int out, off_t at, off_t until, char* buf) {
  if (lseek(out, at, SEEK_SET) < 0) return false;
  while (until < 0 || at < until) {
    const size_t want = until < 0 ? kChunk : size_t(std::min<off_t>(off_t(kChunk), until - at));
    ssize_t n = pread(in, buf, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ESPIPE) n = read(in, buf, want);  // a pipe has no offsets
    if (n < 0) {
      errno = EIO;
      return false;
    }
    if (n == 0) break;  // shorter than it was: what is there is copied
    if (common::write_all(out, buf, size_t(n)) < size_t(n)) return false;
    at += n;
  }
  return true;
}

// The data of in, written where it lies in out; a hole is left a hole, so a
// sparse file stays sparse. Where holes cannot be told, everything is data.
bool copy_data(int in, int out) {
  char buf[kChunk];
  off_t pos = 0;
  for (;;) {
    const off_t data = lseek(in, pos, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // nothing but a hole from pos on
    if (data < 0) return copy_range(in, out, pos, -1, buf);
    const off_t hole = lseek(in, data, SEEK_HOLE);
    if (hole < 0) return copy_range(in, out, data, -1, buf);
    if (!copy_range(in, out, data, hole, buf)) return false;
    pos = hole;
  }
  // A hole at the end is only the file's length.
  const off_t end = lseek(in, 0, SEEK_END);
  return end < 0 || ftruncate(out, end) == 0;
}

// Writes the copy's data into out: false with errno set when that fails.
using Fill = std::function<bool(int out)>;

// The copy written beside the target and renamed into place when whole; a
// new file takes mode less the umask.
CopyFailure write_copy(const Fill& fill, mode_t mode, const timespec& mtime, const struct stat* old,
                       const WriteTarget& target) {
  const int dir = target.dir_fd;
  std::string temp;
  int out, guard = -1;
  {
    // A signal that ends the program mid-copy removes the temporary too.
    common::temporary_files::SignalsHeldBack held;
    out = create_temporary(dir, temp);
    if (out < 0) return failure_of(errno);
    guard = common::temporary_files::hold_in(dir, temp.c_str());
  }
  CopyFailure result = CopyFailure::None;
  if (!fill(out)) result = failure_of(errno);
  if (result == CopyFailure::None) {
    const mode_t kept = old ? old->st_mode & 07777 : mode & 0777 & ~common::os::creation_mask();
    if (fchmod(out, kept) != 0) result = failure_of(errno);
  }
  if (result == CopyFailure::None) {
    struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
    futimens(out, times);
    if (fsync(out) != 0) result = failure_of(errno);
  }
  if (close(out) != 0 && result == CopyFailure::None) result = failure_of(errno);
  if (result == CopyFailure::None && renameat(dir, temp.c_str(), dir, target.name.c_str()) != 0)
    result = failure_of(errno);
  if (result != CopyFailure::None) unlinkat(dir, temp.c_str(), 0);
  common::temporary_files::release(guard);
  return result;
}

}  // namespace

CopyFailure copy_host_file(int in, const WriteTarget& target) {
  const common::UniqueFd dir_closer(target.dir_fd);
  struct stat src {};
  struct stat old {};
  if (fstat(in, &src) != 0) return CopyFailure::CreationError;
  // The drive layer followed any link within the drive: a link here now was
  // put in meanwhile, and is no file to write through.
  const bool replacing = fstatat(target.dir_fd, target.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing) {
    if (old.st_dev == src.st_dev && old.st_ino == src.st_ino) return CopyFailure::SameFile;
    if (S_ISLNK(old.st_mode)) return CopyFailure::AccessDenied;
    if (!S_ISREG(old.st_mode)) return CopyFailure::NotAFile;
    // A read-only file is DOS's to refuse; the host's owner could still write it.
    if (!(old.st_mode & S_IWUSR)) return CopyFailure::AccessDenied;
  }
  return write_copy([in](int out) { return copy_data(in, out); }, src.st_mode, src.st_mtim, replacing ? &old : nullptr,
                    target);
}

CopyFailure copy_stream(DosFs& dos, int handle, const timespec& mtime, const WriteTarget& target) {
  const common::UniqueFd dir_closer(target.dir_fd);
  struct stat old {};
  const bool replacing = fstatat(target.dir_fd, target.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing) {
    if (S_ISLNK(old.st_mode)) return CopyFailure::AccessDenied;
    if (!S_ISREG(old.st_mode)) return CopyFailure::NotAFile;
    if (!(old.st_mode & S_IWUSR)) return CopyFailure::AccessDenied;
  }
  auto fill = [&dos, handle](int out) {
    char buf[kChunk];
    for (;;) {
      const int n = dos.read_block(handle, buf, int(sizeof buf));
      if (n == 0) return true;
      if (n < 0) {
        errno = EIO;
        return false;
      }
      if (common::write_all(out, buf, size_t(n)) < size_t(n)) return false;
    }
  };
  return write_copy(fill, 0666, mtime, replacing ? &old : nullptr, target);
}

}  // namespace host::interpreter
