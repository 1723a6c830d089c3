#include "host/interpreter/host_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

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

// A fresh file in dir that no one else names; the umask applies, as to any new file.
int create_temporary(int dir, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = ".kob-copy-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

CopyFailure write_copy(int in, const struct stat& src, const struct stat* old, const WriteTarget& target) {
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
  char buf[kChunk];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = CopyFailure::CreationError;
      break;
    }
    if (n == 0) break;
    if (common::write_all(out, buf, size_t(n)) < size_t(n)) {
      result = failure_of(errno);
      break;
    }
  }
  if (result == CopyFailure::None && old) fchmod(out, old->st_mode & 07777);
  if (result == CopyFailure::None) {
    struct timespec times[2] = {{0, UTIME_OMIT}, src.st_mtim};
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

CopyFailure copy_host_file(const std::string& source, const WriteTarget& target) {
  const common::UniqueFd dir_closer(target.dir_fd);
  struct stat src {};
  struct stat old {};
  // The drive layer followed any link within the drive: a link here now was
  // put in meanwhile, and is no file to write through.
  const bool replacing = fstatat(target.dir_fd, target.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing) {
    if (stat(source.c_str(), &src) == 0 && old.st_dev == src.st_dev && old.st_ino == src.st_ino)
      return CopyFailure::SameFile;
    if (S_ISLNK(old.st_mode)) return CopyFailure::AccessDenied;
    if (!S_ISREG(old.st_mode)) return CopyFailure::NotAFile;
  }
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return CopyFailure::AccessDenied;
  if (fstat(in, &src) != 0) {
    close(in);
    return CopyFailure::CreationError;
  }
  // A read-only file is DOS's to refuse; the host's owner could still write it.
  if (replacing && !(old.st_mode & S_IWUSR)) {
    close(in);
    return CopyFailure::AccessDenied;
  }
  CopyFailure result = write_copy(in, src, replacing ? &old : nullptr, target);
  close(in);
  return result;
}

}  // namespace host::interpreter
