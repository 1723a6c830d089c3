// The handle table: files opened by DOS programs, read through a buffer, with
// CR LF line ends in text mode.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "host/common/temporary_files.h"
#include "host/common/os_calls.h"
#include "host/common/write_all.h"
#include "host/dosfs/dos_time.h"
#include "host/dosfs/drives.h"
#include "host/dosfs/drives_internal.h"

namespace host::dosfs {

namespace {

constexpr uint32_t kBufferSize = 4096;

}  // namespace

Drives::Handle* Drives::handle(int h) {
  if (h < 0 || h >= int(handles_.size()) || !handles_[size_t(h)].in_use()) return nullptr;
  return &handles_[size_t(h)];
}

int Drives::open(const char* path, StreamMode mode) {
  if (const int vd = volume_drive_of(path); vd >= 0) return volume_open(vd, path, mode);
  Path p;
  if (!resolve(path, p) || !p.named || p.parts.empty()) return -1;
  Handle h;
  if (p.exists) {
    std::string host = host_of(p), dir = parent_of(p);
    if (mode != StreamMode::ReadBinary) {
      int attr = attributes_of(dir, p.parts.back(), cache_.get(dir)->fat);
      if (attr < 0 || (attr & (kReadOnly | kDirectory))) return -1;
    }
    // A file to be replaced is only located: it need not be readable.
    const bool replace = mode == StreamMode::WriteText || mode == StreamMode::WriteBinary;
    const int flags = mode == StreamMode::ReadBinary ? O_RDONLY : O_RDWR;
    // Not blocking on a FIFO, and files only: a device or pipe is no DOS file.
    int fd = replace ? common::os::open_location(host.c_str())
                     : ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) return -1;
    // What was opened is checked again, which a rename meanwhile cannot swap:
    // its mode, and that it lies on the drive.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!replace && fcntl(fd, F_SETFL, flags) != 0) ||
        (mode != StreamMode::ReadBinary && read_only_mode(st)) || !fd_within_drive(p.drive, fd)) {
      ::close(fd);
      return -1;
    }
    if (replace) {
      // The new text goes beside the file and replaces it on a good close, so
      // a failed write leaves the old one whole. A link within the drive is
      // followed: the file it names is replaced.
      std::string real = fd_path(fd);
      ::close(fd);
      size_t slash = real.rfind('/');
      if (slash == std::string::npos ||
          !begin_replacement(h, p.drive, slash == 0 ? "/" : real.substr(0, slash), real.substr(slash + 1), &st))
        return -1;
    } else {
      h.fd = fd;
    }
  } else {
    std::string name;
    if ((mode != StreamMode::WriteText && mode != StreamMode::WriteBinary) || !new_host_name(p, name)) return -1;
    if (!begin_replacement(h, p.drive, parent_of(p), name, nullptr)) return -1;
  }
  size_t slot = 0;
  while (slot < handles_.size() && handles_[slot].in_use()) ++slot;
  if (slot == handles_.size()) handles_.emplace_back();
  h.text = mode == StreamMode::WriteText;
  handles_[slot] = std::move(h);
  return int(slot);
}

// A temporary file in the (confined) directory that becomes name on close;
// it takes the mode of the file it replaces, or the umask's for a new one.
bool Drives::begin_replacement(Handle& h, int drive, const std::string& dir, const std::string& name,
                               const struct stat* old) {
  static unsigned counter = 0;
  int dir_fd = open_dir_within_drive(drive, dir);
  if (dir_fd < 0) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // No ending signal between the creation and the hold below.
    common::temporary_files::SignalsHeldBack held;
    std::string temp = ".kob-write-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    if (old) {
      if (fchown(fd, old->st_uid, old->st_gid) != 0) {
        // Another owner's file keeps its mode only; the owner is who writes it.
      }
      fchmod(fd, old->st_mode & 07777);
    }
    h.fd = fd;
    h.dir_fd = dir_fd;
    h.guard = common::temporary_files::hold_in(dir_fd, temp.c_str());
    h.temp = temp;
    h.name = name;
    h.replaces = old != nullptr;
    cache_.forget(dir);
    return true;
  }
  ::close(dir_fd);
  return false;
}

int Drives::close(int handle_no) {
  Handle* h = handle(handle_no);
  if (!h) return -1;
  if (h->writer) {
    // Only a whole text becomes the entry.
    const bool committed = !h->failed && h->writer->commit(h->time, h->date);
    *h = Handle{};
    return committed ? 0 : -1;
  }
  if (h->reader) {
    *h = Handle{};
    return 0;
  }
  bool ok = !h->failed;
  if (h->dir_fd >= 0 && ok && fsync(h->fd) != 0) ok = false;
  if (::close(h->fd) != 0) ok = false;
  if (h->dir_fd >= 0) {
    if (ok) {
      // A new file must still be new; a replaced one is replaced whole.
      const int r = h->replaces ? renameat(h->dir_fd, h->temp.c_str(), h->dir_fd, h->name.c_str())
                                : common::os::rename_no_replace(h->dir_fd, h->temp.c_str(), h->dir_fd, h->name.c_str());
      if (r != 0) ok = false;
    }
    if (!ok) unlinkat(h->dir_fd, h->temp.c_str(), 0);
    common::temporary_files::release(h->guard);
    ::close(h->dir_fd);
  }
  *h = Handle{};
  return ok ? 0 : -1;
}

int Drives::read_byte(int handle_no) {
  Handle* h = handle(handle_no);
  if (!h) return -1;
  if (h->at < h->len) return uint8_t(h->buf[h->at++]);
  if (!h->buf) h->buf = std::make_unique<char[]>(kBufferSize);
  h->base += h->len;
  h->len = h->at = 0;
  ssize_t n;
  if (h->reader) {
    n = h->reader->read(h->buf.get(), kBufferSize);
  } else {
    do n = ::read(h->fd, h->buf.get(), kBufferSize);
    while (n < 0 && errno == EINTR);
  }
  if (n <= 0) return -1;
  h->len = uint32_t(n);
  return uint8_t(h->buf[h->at++]);
}

int Drives::read_block(int handle_no, char* buf, int capacity) {
  Handle* h = handle(handle_no);
  if (!h || capacity < 0) return -1;
  // What the buffer holds first, then straight from the file or member.
  int n = int(std::min<uint32_t>(h->len - h->at, uint32_t(capacity)));
  if (n > 0) memcpy(buf, h->buf.get() + h->at, size_t(n));
  h->at += uint32_t(n);
  if (n == capacity) return n;
  h->base += h->len;
  h->len = h->at = 0;
  long got;
  if (h->reader) {
    got = h->reader->read(buf + n, size_t(capacity - n));
  } else {
    do got = ::read(h->fd, buf + n, size_t(capacity - n));
    while (got < 0 && errno == EINTR);
  }
  if (got < 0) return n > 0 ? n : -1;
  h->base += got;
  return n + int(got);
}

// Puts the kernel's offset back where the reader stands, before a write or a seek.
bool Drives::flush_read_buffer(Handle& h) {
  if (h.len == 0) return true;
  int64_t pos = h.base + h.at;
  h.len = h.at = 0;
  if (lseek(h.fd, pos, SEEK_SET) < 0) return false;
  h.base = pos;
  return true;
}

int Drives::write(int handle_no, const char* data, int length) {
  Handle* h = handle(handle_no);
  if (!h || length < 0 || h->reader || (!h->writer && !flush_read_buffer(*h))) return -1;
  std::string text;
  std::string_view out(data, size_t(length));
  if (h->text) {
    text.reserve(out.size() + out.size() / 8);
    for (char c : out) {
      if (c == '\n') text += '\r';
      text += c;
    }
    out = text;
  }
  if (h->writer) {
    if (h->writer->write(out.data(), out.size()) == long(out.size())) return length;
    h->failed = true;
    return -1;
  }
  const size_t written = common::write_all(h->fd, out.data(), out.size());
  h->base += int64_t(written);
  if (written == out.size()) return length;
  h->failed = true;
  return -1;
}

int64_t Drives::get_pos(int handle_no) {
  Handle* h = handle(handle_no);
  return h ? h->base + h->at : -1;
}

int Drives::set_pos(int handle_no, int64_t pos) {
  Handle* h = handle(handle_no);
  if (!h || pos < 0) return -1;
  h->len = h->at = 0;
  if (h->writer) return -1;
  if (h->reader) {
    if (pos > INT64_C(0xFFFFFFFF) || !h->reader->seek(uint32_t(pos))) return -1;
    h->base = pos;
    return 0;
  }
  if (lseek(h->fd, pos, SEEK_SET) < 0) return -1;
  h->base = pos;
  return 0;
}

int Drives::get_file_time(int handle_no, uint16_t& time, uint16_t& date) {
  Handle* h = handle(handle_no);
  if (h && (h->reader || h->writer)) {
    time = h->time;
    date = h->date;
    return 0;
  }
  struct stat st;
  if (!h || fstat(h->fd, &st) != 0) return -1;
  pack_dos_time(st.st_mtime, time, date);
  return 0;
}

int Drives::set_file_time(int handle_no, uint16_t time, uint16_t date) {
  Handle* h = handle(handle_no);
  time_t t;
  if (h && h->reader && h->retime_drive >= 0) {
    Volume* v = drives_[h->retime_drive].volume.get();
    if (!v || v->set_time(h->retime, time, date) != VolumeError::None) return -1;
    h->time = time;
    h->date = date;
    return 0;
  }
  if (h && h->reader) return -1;  // a member read is not written
  if (h && h->writer) {
    h->time = time;
    h->date = date;
    return 0;
  }
  if (!h || !unpack_dos_time(time, date, t)) return -1;
  struct timespec ts[2] = {{0, UTIME_OMIT}, {t, 0}};
  return futimens(h->fd, ts) == 0 ? 0 : -1;
}

}  // namespace host::dosfs
