// Linux only: extended attributes and the FAT driver's attribute ioctls.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <linux/msdos_fs.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "host/dosfs/attribute_store.h"

namespace host::dosfs {
namespace {

constexpr const char* kName = "user.DOSATTRIB";
constexpr long kMsdosMagic = 0x4d44;  // vfat and msdos

// getxattrat (Linux 6.13): an attribute read by a name in an open directory,
// without walking the whole path again. Older kernels, and sandboxes that
// filter it, answer ENOSYS or EPERM: then the path is walked.
#ifndef SYS_getxattrat
#if defined(__x86_64__) || defined(__aarch64__) || defined(__riscv)
#define SYS_getxattrat 464
#endif
#endif
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};
std::atomic<bool> getxattrat_missing{false};

// -1 with errno ENOSYS when the call is not there to make.
ssize_t getxattr_at(int dir_fd, const char* name, void* buf, size_t size) {
#ifdef SYS_getxattrat
  if (!getxattrat_missing.load(std::memory_order_relaxed)) {
    XattrArgs args{uint64_t(reinterpret_cast<uintptr_t>(buf)), uint32_t(size), 0};
    long r = syscall(SYS_getxattrat, dir_fd, name, 0, kName, &args, sizeof args);
    if (r >= 0 || (errno != ENOSYS && errno != EPERM)) return ssize_t(r);
    if (errno == ENOSYS) getxattrat_missing.store(true, std::memory_order_relaxed);
  }
#else
  (void)dir_fd, (void)name, (void)buf, (void)size;
#endif
  errno = ENOSYS;
  return -1;
}

// The file an open descriptor names, as a path that leads to it alone: the
// kernel's link to the open file, never looked up by name again.
std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

class LinuxStore final : public AttributeStore {
 public:
  bool on_fat(const std::string& dir) override {
    struct statfs s;
    return statfs(dir.c_str(), &s) == 0 && s.f_type == kMsdosMagic;
  }

  int read(const std::string& path, bool fat) override {
    if (fat) {
      int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return -1;
      uint32_t bits = 0;
      int r = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &bits);
      ::close(fd);
      return r == 0 ? int(bits & 0xFF) : -1;
    }
    uint8_t buf[256];
    ssize_t n = getxattr(path.c_str(), kName, buf, sizeof buf);
    if (n < 0) return -1;
    return decode_dosattrib(buf, size_t(n));
  }

  int read_at(int dir_fd, const std::string& name, const std::string& path, bool fat) override {
    if (fat || dir_fd < 0) return read(path, fat);
    uint8_t buf[256];
    ssize_t n = getxattr_at(dir_fd, name.c_str(), buf, sizeof buf);
    if (n < 0 && errno == ENOSYS) return read(path, false);
    if (n < 0) return -1;
    return decode_dosattrib(buf, size_t(n));
  }

  bool write(const std::string& path, uint8_t bits, bool fat) override {
    if (fat) {
      int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return false;
      uint32_t v = bits;
      int r = ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &v);
      ::close(fd);
      return r == 0;
    }
    std::string text = encode_dosattrib(bits);
    return setxattr(path.c_str(), kName, text.data(), text.size(), 0) == 0;
  }

  bool erase(const std::string& path) override {
    return removexattr(path.c_str(), kName) == 0 || errno == ENODATA;
  }

  // An O_PATH descriptor takes no attribute calls and no ioctl; its link
  // does, and reopening the link opens the very file the descriptor holds.
  int read_fd(int fd, const std::string&, bool fat) override { return read(fd_link(fd), fat); }
  bool write_fd(int fd, const std::string&, uint8_t bits, bool fat) override {
    return write(fd_link(fd), bits, fat);
  }
  bool erase_fd(int fd, const std::string&) override { return erase(fd_link(fd)); }
};

}  // namespace

AttributeStore& host_attribute_store() {
  static LinuxStore store;
  return store;
}

}  // namespace host::dosfs
