#include "host/interpreter/host_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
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

std::string temporary_name() {
  static std::atomic<unsigned> counter{0};
  return ".kob-copy-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// A fresh file in dir that no one else names, private until it is whole, and
// held so that a signal that ends the program mid-copy removes it too.
int create_temporary(int dir, std::string& name, int& guard) {
  const common::temporary_files::SignalsHeldBack held;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = temporary_name();
    const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) guard = common::temporary_files::hold_in(dir, name.c_str());
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The same name given to the unnamed file out, held alike. false with errno.
bool name_temporary(int out, int dir, std::string& name, int& guard) {
  const common::temporary_files::SignalsHeldBack held;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = temporary_name();
    if (common::os::name_unnamed(out, dir, name.c_str()) == 0) {
      guard = common::temporary_files::hold_in(dir, name.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// Whether a file system or kernel could make no unnamed file.
bool no_unnamed_files(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// Copies in from at to the end, or to until when that is not -1, to the same
// offsets of out. false with errno set when reading or writing fails.
bool copy_range(int in, int out, off_t at, off_t until, char* buf) {
  // A fresh out is at its start already.
  if (at != 0 && lseek(out, at, SEEK_SET) < 0) return false;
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
bool copy_data(int in, int out, const struct stat& src) {
  char buf[kChunk];
  // A file with as many blocks as bytes has no hole to look for.
  if (S_ISREG(src.st_mode) && off_t(src.st_blocks) * 512 >= src.st_size) return copy_range(in, out, 0, -1, buf);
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

constexpr char kEndOfText = 0x1A;

// Appends in up to its first Ctrl+Z (or its end) to out.
bool append_text(int in, int out, char* buf) {
  for (;;) {
    ssize_t n = read(in, buf, kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      errno = EIO;
      return false;
    }
    if (n == 0) return true;
    const char* end = static_cast<const char*>(memchr(buf, kEndOfText, size_t(n)));
    const size_t keep = end ? size_t(end - buf) : size_t(n);
    if (common::write_all(out, buf, keep) < keep) return false;
    if (end) return true;
  }
}

// Writes the copy's data into out: false with errno set when that fails.
using Fill = std::function<bool(int out)>;

// What is at the target now: false with the failure when it is nothing to
// replace (src, when given, is the source, which it must not be); old is set
// when there is a file.
bool replaceable(const WriteTarget& target, const struct stat* src, struct stat& old, bool& replacing,
                 CopyFailure& why) {
  // The drive layer followed any link within the drive: a link here now was
  // put in meanwhile, and is no file to write through.
  replacing = fstatat(target.dir_fd, target.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replacing) return true;
  why = CopyFailure::None;
  if (src && old.st_dev == src->st_dev && old.st_ino == src->st_ino) why = CopyFailure::SameFile;
  // NOLINTNEXTLINE(bugprone-branch-clone): a link and a read-only file are refused apart, in this order
  else if (S_ISLNK(old.st_mode)) why = CopyFailure::AccessDenied;
  else if (!S_ISREG(old.st_mode)) why = CopyFailure::NotAFile;
  // A read-only file is DOS's to refuse; the host's owner could still write it.
  else if (!(old.st_mode & S_IWUSR)) why = CopyFailure::AccessDenied;
  return why == CopyFailure::None;
}

// The copy made whole, then put in place. A new file of a run is made unnamed
// and then named: nothing of it is left if the program ends first, and it
// never replaces a file put there meanwhile. Any other is written under a
// temporary name beside the target and renamed into place, on the disk
// first when it replaces a file. A new file takes mode less the umask, and
// mtime unless that is null (now).
CopyFailure write_copy(const Fill& fill, mode_t mode, const timespec* mtime, const struct stat* old,
                       const WriteTarget& target, CopyRun* run) {
  const int dir = target.dir_fd;
  std::string temp;
  int guard = -1;
  const bool new_in_run = !old && run;
  common::UniqueFd out(new_in_run ? common::os::create_unnamed(dir, 0600) : -1);
  if (!out.valid() && (!new_in_run || no_unnamed_files(errno))) out.reset(create_temporary(dir, temp, guard));
  if (!out.valid()) return failure_of(errno);
  CopyFailure result = CopyFailure::None;
  if (!fill(out.get())) result = failure_of(errno);
  if (result == CopyFailure::None) {
    const mode_t mask = run ? run->creation_mask() : common::os::creation_mask();
    const mode_t kept = old ? old->st_mode & 07777 : mode & 0777 & ~mask;
    if (fchmod(out.get(), kept) != 0) result = failure_of(errno);
  }
  if (result == CopyFailure::None && mtime) {
    struct timespec times[2] = {{0, UTIME_OMIT}, *mtime};
    futimens(out.get(), times);
  }
  struct stat newcomer {};
  if (result == CopyFailure::None && temp.empty()) {
    if (common::os::name_unnamed(out.get(), dir, target.name.c_str()) == 0) {
      run->note(out.get());
      if (close(out.release()) == 0) return CopyFailure::None;
      const CopyFailure failed = failure_of(errno);
      unlinkat(dir, target.name.c_str(), 0);  // the name was new: nobody else's file
      return failed;
    }
    // Another program put a file there meanwhile: replaced as any other.
    bool replacing = false;
    const bool taken = errno == EEXIST;
    if (!taken || (replaceable(target, nullptr, newcomer, replacing, result) &&
                   !name_temporary(out.get(), dir, temp, guard)))
      result = failure_of(errno);
    if (replacing) old = &newcomer;
  }
  // The old data stays until the new is on the disk.
  if (result == CopyFailure::None) {
    if (old || !run) {
      if (fsync(out.get()) != 0) result = failure_of(errno);
    } else {
      run->note(out.get());
    }
  }
  if (close(out.release()) != 0 && result == CopyFailure::None) result = failure_of(errno);
  if (!temp.empty()) {
    if (result == CopyFailure::None && renameat(dir, temp.c_str(), dir, target.name.c_str()) != 0)
      result = failure_of(errno);
    if (result != CopyFailure::None) unlinkat(dir, temp.c_str(), 0);
    common::temporary_files::release(guard);
  }
  return result;
}

}  // namespace

CopyFailure copy_host_file(int in, const WriteTarget& target, CopyRun* run) {
  const common::UniqueFd dir_closer(target.dir_fd);
  struct stat src {};
  struct stat old {};
  if (fstat(in, &src) != 0) return CopyFailure::CreationError;
  bool replacing = false;
  CopyFailure why = CopyFailure::None;
  if (!replaceable(target, &src, old, replacing, why)) return why;
  return write_copy([in, &src](int out) { return copy_data(in, out, src); }, src.st_mode, &src.st_mtim,
                    replacing ? &old : nullptr, target, run);
}

CopyFailure copy_stream(DosFs& dos, int handle, const timespec& mtime, const WriteTarget& target, CopyRun* run) {
  const common::UniqueFd dir_closer(target.dir_fd);
  struct stat old {};
  bool replacing = false;
  CopyFailure why = CopyFailure::None;
  if (!replaceable(target, nullptr, old, replacing, why)) return why;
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
  return write_copy(fill, 0666, &mtime, replacing ? &old : nullptr, target, run);
}

CopyFailure combine_host_files(const NextSource& next, const WriteTarget& target, CopyRun* run) {
  const common::UniqueFd dir_closer(target.dir_fd);
  struct stat old {};
  bool replacing = false;
  CopyFailure why = CopyFailure::None;
  // The target may be one of the sources: it is read as it was, as the new
  // file is written beside it.
  if (!replaceable(target, nullptr, old, replacing, why)) return why;
  bool stopped = false;
  auto fill = [&next, &stopped](int out) {
    char buf[kChunk];
    for (int in; (in = next(stopped)) >= 0;) {
      const common::UniqueFd in_closer(in);
      if (!append_text(in, out, buf)) return false;
    }
    return !stopped && common::write_all(out, &kEndOfText, 1) == 1;
  };
  const CopyFailure result = write_copy(fill, 0666, nullptr, replacing ? &old : nullptr, target, run);
  return stopped ? CopyFailure::Stopped : result;
}

}  // namespace host::interpreter
