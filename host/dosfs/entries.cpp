// Renaming and deleting files, making and removing directories.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/common/os_calls.h"
#include "host/common/unique_fd.h"
#include "host/dosfs/attribute_store.h"
#include "host/dosfs/code_page.h"
#include "host/dosfs/drives.h"
#include "host/dosfs/drives_internal.h"

namespace host::dosfs {

int Drives::rename_file(const char* from, const char* to) {
  if (const int vd = volume_drive_of(from); vd >= 0) return volume_rename(vd, from, to);
  Path a, b;
  if (!resolve_entry(from, a)) return -1;
  // The target must be new: never replace, not even a case variant.
  if (!resolve(to, b) || b.drive != a.drive) return -1;
  std::string name;
  if (!new_host_name(b, name)) return -1;
  b.parts.back() = name;
  // Both directories are opened and checked to lie on the drive, and the
  // entries named relative to them: a link swapped in meanwhile is not followed.
  const common::UniqueFd from_dir(open_dir_within_drive(a.drive, parent_of(a)));
  const common::UniqueFd to_dir(open_dir_within_drive(b.drive, parent_of(b)));
  if (from_dir.get() < 0 || to_dir.get() < 0) return -1;
  const std::string& src = a.parts.back();
  struct stat st;
  if (fstatat(from_dir.get(), src.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  // Only the program's own file may take the program's name.
  if (program_.set && dos_upper(name) == "KOB.EXE" && (st.st_dev != program_.dev || st.st_ino != program_.ino))
    return -1;
  if (common::os::rename_no_replace(from_dir.get(), src.c_str(), to_dir.get(), name.c_str()) != 0) return -1;
  cache_.forget(parent_of(a));
  cache_.forget(parent_of(b));
  // Directories below a renamed one follow it.
  for (Drive& d : drives_) {
    if (&d != &drives_[a.drive] || d.cwd.size() < a.parts.size()) continue;
    if (!std::equal(a.parts.begin(), a.parts.end(), d.cwd.begin())) continue;
    std::vector<std::string> moved = b.parts;
    moved.insert(moved.end(), d.cwd.begin() + std::ptrdiff_t(a.parts.size()), d.cwd.end());
    d.cwd = moved;
  }
  return 0;
}

int Drives::delete_file(const char* path) {
  if (const int vd = volume_drive_of(path); vd >= 0) {
    // A volume has no Trash: with the Trash asked for, a file that could be
    // deleted is kept, and the user told so.
    if (!config_.trash.on) return volume_write(vd, path, &Volume::remove);
    VolumeTarget t;
    if (!volume_entry(path, t) || (t.entry.attr & (kDirectory | kReadOnly))) return -1;
    return kNoTrashEntry;
  }
  Path p;
  if (!resolve_entry(path, p)) return -1;
  std::string dir = parent_of(p);
  const common::UniqueFd at(open_dir_within_drive(p.drive, dir));
  struct stat st;
  if (at.get() < 0 || fstatat(at.get(), p.parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
    return -1;
  int attr = attributes_of(dir, p.parts.back(), cache_.get(dir)->fat);
  if (attr < 0 || (attr & kReadOnly)) return -1;
  if (config_.trash.on) {
    // Into the Trash or nowhere: never deleted for good when the user asked for the Trash.
    switch (move_to_trash(config_.trash, at.get(), p.parts.back(), host_of(p), st)) {
      case TrashResult::Moved: break;
      case TrashResult::Changed: return -1;
      case TrashResult::NoTrash: return kNoTrashEntry;
    }
  } else if (unlinkat(at.get(), p.parts.back().c_str(), 0) != 0) {
    return -1;
  }
  cache_.forget(dir);
  return 0;
}

int Drives::make_dir(const char* path) {
  if (const int vd = volume_drive_of(path); vd >= 0) return volume_make_dir(vd, path);
  Path p;
  std::string name;
  if (!resolve(path, p) || !new_host_name(p, name)) return -1;
  const common::UniqueFd at(open_dir_within_drive(p.drive, parent_of(p)));
  if (at.get() < 0 || mkdirat(at.get(), name.c_str(), 0777) != 0) return -1;
  p.parts.back() = name;
  cache_.forget(parent_of(p));
  return 0;
}

// Whether a directory is, or holds, any drive's root or current directory:
// removing it would leave that drive with nowhere to stand.
bool Drives::holds_a_drives_place(const std::string& dir) const {
  const std::string real = canonical(dir);
  std::vector<std::string> parts;
  for (int d = 0; d < kDriveCount; ++d) {
    if (!drives_[d].mapped || drives_[d].volume) continue;
    if (below(drives_[d].root, real, parts) || below(canonical(host_of(d, drives_[d].cwd)), real, parts)) return true;
  }
  return false;
}

int Drives::remove_dir(const char* path) {
  if (const int vd = volume_drive_of(path); vd >= 0) return volume_write(vd, path, &Volume::remove_dir);
  Path p;
  if (!resolve_entry(path, p)) return -1;
  std::string host = host_of(p);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  if (holds_a_drives_place(host)) return -1;  // DOS: "attempt to remove current directory"
  const common::UniqueFd at(open_dir_within_drive(p.drive, parent_of(p)));
  if (at.get() < 0 || unlinkat(at.get(), p.parts.back().c_str(), AT_REMOVEDIR) != 0) return -1;
  cache_.forget(parent_of(p));
  cache_.forget(host);
  return 0;
}

}  // namespace host::dosfs
