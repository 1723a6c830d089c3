#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host::dosfs {

// Where the DOS bits that the host's own metadata lacks are kept: the FAT
// driver's attribute byte on vfat/msdos, else the user.DOSATTRIB attribute.
class AttributeStore {
 public:
  virtual ~AttributeStore() = default;
  // Whether the directory lies on a FAT mount, whose driver holds all the bits.
  virtual bool on_fat(const std::string& dir) = 0;
  // The stored bits, or -1 when none are stored.
  virtual int read(const std::string& path, bool fat) = 0;
  // The same for name in the open directory dir_fd (when >= 0), which path names.
  virtual int read_at(int dir_fd, const std::string& name, const std::string& path, bool fat) {
    (void)dir_fd, (void)name;
    return read(path, fat);
  }
  // Stores the bits (on FAT the whole byte, read-only included); false when
  // they cannot be stored.
  virtual bool write(const std::string& path, uint8_t bits, bool fat) = 0;
  // Takes stored bits away again (outside FAT), as if never stored.
  virtual bool erase(const std::string& path) = 0;

  // The same through fd (one that only points at the file will do), which
  // path named when it was opened and checked: a change goes to the file
  // checked, whatever path names now.
  virtual int read_fd(int fd, const std::string& path, bool fat) {
    (void)fd;
    return read(path, fat);
  }
  // The stored bits of the file open to read as fd, which path named.
  virtual int read_open(int fd, const std::string& path, bool fat) {
    (void)fd;
    return read(path, fat);
  }
  virtual bool write_fd(int fd, const std::string& path, uint8_t bits, bool fat) {
    (void)fd;
    return write(path, bits, fat);
  }
  virtual bool erase_fd(int fd, const std::string& path) {
    (void)fd;
    return erase(path);
  }
};

// The host's store (extended attributes and FAT ioctls).
AttributeStore& host_attribute_store();

// user.DOSATTRIB values: the hex text form ("0x22", with or without a NUL) and
// Samba's binary form (versions 1 to 5). -1 when the value holds no attribute.
int decode_dosattrib(const uint8_t* value, size_t length);
std::string encode_dosattrib(uint8_t bits);

}  // namespace host::dosfs
