// The handle table: files opened by DOS programs, read through a buffer, with
// CR LF line ends in text mode.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "host/common/write_all.h"
#include "host/dosfs/dos_time.h"
#include "host/dosfs/drives.h"
#include "host/dosfs/drives_internal.h"

namespace host::dosfs {

namespace {

constexpr uint32_t kBufferSize = 4096;

}  // namespace

Drives::Handle* Drives::handle(int h) {
  if (h < 0 || h >= int(handles_.size()) || handles_[size_t(h)].fd < 0) return nullptr;
  return &handles_[size_t(h)];
}

int Drives::open(const char* path, StreamMode mode) {
  Path p;
  if (!resolve(path, p) || !p.named || p.parts.empty()) return -1;
  int fd = -1;
  if (p.exists) {
    std::string host = host_of(p), dir = parent_of(p);
    if (mode != StreamMode::ReadBinary) {
      int attr = attributes_of(dir, p.parts.back(), cache_.get(dir)->fat);
      if (attr < 0 || (attr & (kReadOnly | kDirectory))) return -1;
    }
    int flags = mode == StreamMode::ReadBinary ? O_RDONLY : mode == StreamMode::ReadWriteBinary ? O_RDWR : O_WRONLY;
    // Not blocking on a FIFO, and files only: a device or pipe is no DOS file.
    fd = ::open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    if (fd < 0) return -1;
    // The mode is checked again on what was opened, which a rename meanwhile cannot swap.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, flags) != 0 ||
        (mode != StreamMode::ReadBinary && read_only_mode(st)) ||
        (mode == StreamMode::WriteText && ftruncate(fd, 0) != 0)) {
      ::close(fd);
      return -1;
    }
  } else {
    std::string name;
    if (mode != StreamMode::WriteText || !new_host_name(p, name)) return -1;
    p.parts.back() = name;
    fd = ::open(host_of(p).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return -1;
    cache_.forget(parent_of(p));
  }
  size_t slot = 0;
  while (slot < handles_.size() && handles_[slot].fd >= 0) ++slot;
  if (slot == handles_.size()) handles_.emplace_back();
  Handle& h = handles_[slot];
  h = Handle{};
  h.fd = fd;
  h.text = mode == StreamMode::WriteText;
  return int(slot);
}

int Drives::close(int handle_no) {
  Handle* h = handle(handle_no);
  if (!h) return -1;
  int r = ::close(h->fd);
  *h = Handle{};
  return r == 0 ? 0 : -1;
}

int Drives::read_byte(int handle_no) {
  Handle* h = handle(handle_no);
  if (!h) return -1;
  if (h->at < h->len) return uint8_t(h->buf[h->at++]);
  if (!h->buf) h->buf = std::make_unique<char[]>(kBufferSize);
  h->base += h->len;
  h->len = h->at = 0;
  ssize_t n;
  do n = ::read(h->fd, h->buf.get(), kBufferSize);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return -1;
  h->len = uint32_t(n);
  return uint8_t(h->buf[h->at++]);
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
  if (!h || length < 0 || !flush_read_buffer(*h)) return -1;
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
  const size_t written = common::write_all(h->fd, out.data(), out.size());
  h->base += int64_t(written);
  return written == out.size() ? length : -1;
}

int64_t Drives::get_pos(int handle_no) {
  Handle* h = handle(handle_no);
  return h ? h->base + h->at : -1;
}

int Drives::set_pos(int handle_no, int64_t pos) {
  Handle* h = handle(handle_no);
  if (!h || pos < 0) return -1;
  h->len = h->at = 0;
  if (lseek(h->fd, pos, SEEK_SET) < 0) return -1;
  h->base = pos;
  return 0;
}

int Drives::get_file_time(int handle_no, uint16_t& time, uint16_t& date) {
  Handle* h = handle(handle_no);
  struct stat st;
  if (!h || fstat(h->fd, &st) != 0) return -1;
  pack_dos_time(st.st_mtime, time, date);
  return 0;
}

int Drives::set_file_time(int handle_no, uint16_t time, uint16_t date) {
  Handle* h = handle(handle_no);
  time_t t;
  if (!h || !unpack_dos_time(time, date, t)) return -1;
  struct timespec ts[2] = {{0, UTIME_OMIT}, {t, 0}};
  return futimens(h->fd, ts) == 0 ? 0 : -1;
}

}  // namespace host::dosfs
