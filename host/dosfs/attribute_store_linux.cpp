// Linux only: extended attributes and the FAT driver's attribute ioctls.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <linux/msdos_fs.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "host/common/os_calls.h"
#include "host/dosfs/attribute_store.h"

namespace host::dosfs {
namespace {

constexpr const char* kName = "user.DOSATTRIB";
constexpr long kMsdosMagic = 0x4d44;  // vfat and msdos

class LinuxStore final : public AttributeStore {
 public:
  bool on_fat(const std::string& dir) override {
    struct statfs s;
    // A directory that cannot be queried counts as not FAT, which leaves the caller with the
    // extended attribute.
    return statfs(dir.c_str(), &s) == 0 && s.f_type == kMsdosMagic;
  }

  int read(const std::string& path, bool fat) override {
    if (fat) {
      // The ioctl needs an open file; O_NONBLOCK keeps the open from waiting for a writer when the
      // path is a FIFO.
      int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return -1;
      uint32_t bits = 0;
      int r = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &bits);
      ::close(fd);
      return r == 0 ? int(bits & 0xFF) : -1;
    }
    uint8_t buf[256];
    // A value longer than the buffer fails with ERANGE instead of arriving cut short, and reads as
    // -1 like a missing one.
    ssize_t n = getxattr(path.c_str(), kName, buf, sizeof buf);
    if (n < 0) return -1;
    return decode_dosattrib(buf, size_t(n));
  }

  int read_at(int dir_fd, const std::string& name, const std::string& path, bool fat) override {
    // The FAT ioctl needs the file itself opened, so it goes by path, as does a caller with no
    // directory descriptor.
    if (fat || dir_fd < 0) return read(path, fat);
    uint8_t buf[256];
    ssize_t n = common::os::read_attribute_at(dir_fd, name.c_str(), kName, buf, sizeof buf);
    // ENOSYS says the call is not available, so the path is tried; other errors, such as ENODATA,
    // are the answer.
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
    // Bits 0x21 are stored as the four characters 0x21 without a terminating NUL; flags 0 creates
    // the attribute or replaces it.
    std::string text = encode_dosattrib(bits);
    return setxattr(path.c_str(), kName, text.data(), text.size(), 0) == 0;
  }

  bool erase(const std::string& path) override {
    // An attribute that was not there counts as erased.
    return removexattr(path.c_str(), kName) == 0 || errno == ENODATA;
  }

  // A descriptor that only points at a file takes no attribute call and no
  // ioctl; the path to the open file does, and opening it reopens that file.
  int read_fd(int fd, const std::string&, bool fat) override {
    return read(common::os::path_to_open_file(fd), fat);
  }
  // Asks through the descriptor itself, without the reopening that read_fd relies on, so fd must
  // be open for reading.
  int read_open(int fd, const std::string&, bool fat) override {
    if (fat) {
      uint32_t bits = 0;
      return ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &bits) == 0 ? int(bits & 0xFF) : -1;
    }
    uint8_t buf[256];
    const ssize_t n = fgetxattr(fd, kName, buf, sizeof buf);
    return n < 0 ? -1 : decode_dosattrib(buf, size_t(n));
  }
  bool write_fd(int fd, const std::string&, uint8_t bits, bool fat) override {
    return write(common::os::path_to_open_file(fd), bits, fat);
  }
  bool erase_fd(int fd, const std::string&) override { return erase(common::os::path_to_open_file(fd)); }
};

}  // namespace

AttributeStore& host_attribute_store() {
  static LinuxStore store;
  return store;
}

}  // namespace host::dosfs
