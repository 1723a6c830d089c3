// DOS attributes: read-only in the host's permissions, the others in the
// attribute store; a change either takes whole or is rolled back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/common/os_calls.h"
#include "host/common/unique_fd.h"
#include "host/dosfs/attribute_store.h"
#include "host/dosfs/drives.h"
#include "host/dosfs/drives_internal.h"

namespace host::dosfs {

namespace {

// The DOS attributes of the entry name whose file's status is st; stored(fat)
// reads the bits the attribute store keeps for it.
template <class Stored>
int attributes_from(const struct stat& st, const std::string& name, bool fat, Stored stored) {
  int a = S_ISDIR(st.st_mode) ? kDirectory : 0;
  if (fat) {
    int b = stored(true);
    if (b >= 0) return (b & (kReadOnly | kHidden | kSystem | kArchive)) | a;
  }
  if (read_only_mode(st)) a |= kReadOnly;
  int kept = stored(false);
  if (kept >= 0) a |= kept & (kHidden | kSystem | kArchive);
  if (!name.empty() && name[0] == '.') a |= kHidden;
  return a;
}

}  // namespace

int Drives::attributes_of(const std::string& dir, const std::string& name, bool fat, struct stat* out,
                          int dir_fd) {
  std::string path = dir == "/" ? "/" + name : dir + "/" + name;
  struct stat local;
  struct stat& st = out ? *out : local;
  // What a link leads to; a link that leads nowhere is itself.
  const bool found = dir_fd >= 0 ? fstatat(dir_fd, name.c_str(), &st, 0) == 0 ||
                                       fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                                 : stat(path.c_str(), &st) == 0 || lstat(path.c_str(), &st) == 0;
  if (!found) return -1;
  return attributes_from(st, name, fat, [&](bool f) { return store_->read_at(dir_fd, name, path, f); });
}

int Drives::attributes_of_open(int fd, const struct stat& st, const std::string& host_path, const std::string& name,
                               bool fat) {
  return attributes_from(st, name, fat, [&](bool f) { return store_->read_open(fd, host_path, f); });
}

int Drives::get_attributes(const char* path) {
  if (volume_drive_of(path) >= 0) {
    VolumeTarget t;
    return volume_entry(path, t) ? t.entry.attr : -1;
  }
  Path p;
  if (!resolve_entry(path, p)) return -1;
  std::string dir = parent_of(p);
  return attributes_of(dir, p.parts.back(), cache_.get(dir)->fat);
}

int Drives::file_id(const char* path, FileId& id) {
  if (volume_drive_of(path) >= 0) {
    VolumeTarget t;
    if (!volume_entry(path, t)) return -1;
    id = volume_file_id(t.drive, t.entry.id);
    return 0;
  }
  Path p;
  if (!resolve_entry(path, p)) return -1;
  // As a search reports it: what a link within the drive leads to.
  const std::string host = host_of(p);
  struct stat st;
  if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0) return -1;
  id = FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return 0;
}

int Drives::set_attributes(const char* path, uint16_t attr) {
  // DOS refuses the directory and label bits, and anything it does not know.
  if (attr & ~(kReadOnly | kHidden | kSystem | kArchive)) return -1;
  if (const int vd = volume_drive_of(path); vd >= 0) return volume_set_attributes(vd, path, attr);
  Path p;
  if (!resolve_entry(path, p)) return -1;
  std::string dir = parent_of(p), host = host_of(p);
  const std::string& name = p.parts.back();
  // The permissions and the stored bits are changed through a descriptor
  // checked to lie on the drive, so a link swapped in meanwhile leads nowhere
  // outside.
  const common::UniqueFd located(common::os::open_location(host.c_str()));
  const int fd = located.get();
  if (fd < 0) return -1;
  struct stat st;
  if (!fd_within_drive(p.drive, fd) || fstat(fd, &st) != 0) return -1;
  if (cache_.get(dir)->fat) return store_->write_fd(fd, host, uint8_t(attr), true) ? 0 : -1;

  const bool dot = name[0] == '.';
  if (dot && !(attr & kHidden)) return -1;  // a leading dot hides, whatever is stored
  const int stored = store_->read_fd(fd, host, false);
  const uint8_t had = stored < 0 ? 0 : uint8_t(stored & (kHidden | kSystem | kArchive));
  uint8_t want = attr & (kHidden | kSystem | kArchive);
  if (dot) want = uint8_t((want & ~kHidden) | (had & kHidden));
  const mode_t mode = st.st_mode & 07777;
  const mode_t final_mode = (attr & kReadOnly) ? mode & ~S_IWUSR : mode | S_IWUSR;
  // Samba reads read-only from the stored value alone: it carries the bit in
  // step with the owner write bit, which stays the truth when reading.
  const uint8_t value = uint8_t(want | (attr & kReadOnly) | (S_ISDIR(st.st_mode) ? kDirectory : 0));
  const bool store_bits = want != had || (stored >= 0 ? stored != value : (attr & kReadOnly) != 0);

  if (store_bits) {
    // The owner cannot set an extended attribute on a file it may not write.
    bool lifted = !(mode & S_IWUSR);
    if (lifted && common::os::change_mode(fd, mode | S_IWUSR) != 0) return -1;
    // Without a store, read-only alone still lives in the write bit.
    if (!store_->write_fd(fd, host, value, false) && want != had) {
      if (lifted) common::os::change_mode(fd, mode);
      return -1;
    }
  }
  if (common::os::change_mode(fd, final_mode) != 0) {
    if (store_bits) {
      if (stored < 0) store_->erase_fd(fd, host);
      else store_->write_fd(fd, host, uint8_t(stored), false);
    }
    common::os::change_mode(fd, mode);
    return -1;
  }
  return 0;
}

}  // namespace host::dosfs
