#include "host/dosfs/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "host/common/os_calls.h"
#include "host/common/unique_fd.h"
#include "host/common/write_all.h"

namespace host::dosfs {
namespace {

using common::UniqueFd;

constexpr mode_t kPrivate = 0700;
constexpr const char kInfoSuffix[] = ".trashinfo";
// Past this many files of one name in one Trash, give up rather than spin.
constexpr int kMostOfOneName = 10000;

struct Trash {
  UniqueFd files, info;
};

// The directory name in dir_fd, made private when missing; a link is not followed.
UniqueFd own_directory(int dir_fd, const char* name) {
  if (mkdirat(dir_fd, name, kPrivate) != 0 && errno != EEXIST) return {};
  return UniqueFd(openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A trash directory is usable when it is on the file's file system and,
// where others may write beside it, a directory of the user's own.
bool usable(int fd, dev_t dev, bool must_be_ours) {
  struct stat st;
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == dev &&
         (!must_be_ours || st.st_uid == getuid());
}

bool open_parts(int trash_fd, dev_t dev, Trash& t) {
  t.files = own_directory(trash_fd, "files");
  t.info = own_directory(trash_fd, "info");
  return usable(t.files.get(), dev, false) && usable(t.info.get(), dev, false);
}

enum class Home { NotThere, Unusable, Usable };

// The user's own Trash, made when missing, when the file's file system is
// the one it lies on. Links on its way are the user's own and followed.
Home home_trash(const std::string& path, dev_t dev, Trash& t) {
  if (path.empty()) return Home::NotThere;
  // Which file system it is on is told by what exists of it before anything is made.
  std::string existing = path;
  struct stat st;
  while (stat(existing.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return Home::Unusable;
    const size_t slash = existing.rfind('/');
    if (slash == std::string::npos || slash == 0) {
      existing = "/";
      if (stat("/", &st) != 0) return Home::Unusable;
      break;
    }
    existing.resize(slash);
  }
  if (st.st_dev != dev) return Home::NotThere;
  for (size_t at = path.find('/', existing.size() > 1 ? existing.size() : 1); ; at = path.find('/', at + 1)) {
    mkdir(path.substr(0, at).c_str(), kPrivate);  // a failure shows when it is opened
    if (at == std::string::npos) break;
  }
  const UniqueFd trash(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!trash.valid() || fstat(trash.get(), &st) != 0) return Home::Unusable;
  // A Trash linked to another disk cannot take this file; its own file system's can.
  if (st.st_dev != dev) return Home::NotThere;
  return open_parts(trash.get(), dev, t) ? Home::Usable : Home::Unusable;
}

// The top directory of the file system that dir_fd lies on (dev): walked up
// by descriptors, so that no name met on the way can lead elsewhere.
UniqueFd top_directory(int dir_fd, dev_t dev) {
  UniqueFd here(common::os::open_directory_location_at(dir_fd, "."));
  struct stat st;
  if (!here.valid() || fstat(here.get(), &st) != 0 || st.st_dev != dev) return {};
  for (int depth = 0; depth < PATH_MAX; ++depth) {
    UniqueFd up(common::os::open_directory_location_at(here.get(), ".."));
    struct stat above;
    if (!up.valid() || fstat(up.get(), &above) != 0) return {};
    if (above.st_dev != dev || above.st_ino == st.st_ino) return here;  // a mount point, or "/"
    here = std::move(up);
    st = above;
  }
  return {};
}

// $topdir/.Trash/$uid when .Trash is a sticky directory and no link (others
// cannot take each other's), else $topdir/.Trash-$uid.
bool top_trash(int top_fd, dev_t dev, Trash& t) {
  const std::string uid = std::to_string(getuid());
  struct stat shared;
  if (fstatat(top_fd, ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
      (shared.st_mode & S_ISVTX)) {
    const UniqueFd dir(common::os::open_directory_location_at(top_fd, ".Trash"));
    if (dir.valid()) {
      const UniqueFd mine = own_directory(dir.get(), uid.c_str());
      if (usable(mine.get(), dev, true) && open_parts(mine.get(), dev, t)) return true;
    }
  }
  const UniqueFd mine = own_directory(top_fd, (".Trash-" + uid).c_str());
  return usable(mine.get(), dev, true) && open_parts(mine.get(), dev, t);
}

// The name of the n-th try in the Trash: the file's own, then NAME.2, NAME.3,
// ..., cut so that the info file's name too is a name the host takes.
std::string trash_name(const std::string& name, int n) {
  const std::string suffix = n == 1 ? std::string() : "." + std::to_string(n);
  const size_t room = NAME_MAX - (sizeof kInfoSuffix - 1) - suffix.size();
  std::string base = name;
  if (base.size() > room) {
    base.resize(room);
    while (!base.empty() && (uint8_t(base.back()) & 0xC0) == 0x80) base.pop_back();  // a whole UTF-8 character
    if (!base.empty() && uint8_t(base.back()) >= 0xC0) base.pop_back();
  }
  return base + suffix;
}

std::string deletion_date() {
  const time_t now = time(nullptr);
  struct tm local;
  char text[32];
  if (!localtime_r(&now, &local) || !strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local)) return {};
  return text;
}

// The info file first, made exclusively, so that a desktop or another copy
// trashing at the same moment takes another name; then the file under the
// name it won.
TrashResult put(const Trash& t, int dir_fd, const std::string& name, const std::string& info,
                const struct stat& st) {
  for (int n = 1; n <= kMostOfOneName; ++n) {
    const std::string entry = trash_name(name, n);
    const std::string info_name = entry + kInfoSuffix;
    UniqueFd f(openat(t.info.get(), info_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!f.valid()) {
      if (errno == EEXIST) continue;
      return TrashResult::NoTrash;
    }
    const bool written = common::write_all(f.get(), info.data(), info.size()) == info.size();
    if (::close(f.release()) != 0 || !written) {
      unlinkat(t.info.get(), info_name.c_str(), 0);
      return TrashResult::NoTrash;
    }
    if (common::os::rename_no_replace(dir_fd, name.c_str(), t.files.get(), entry.c_str()) != 0) {
      const int why = errno;
      unlinkat(t.info.get(), info_name.c_str(), 0);
      if (why == EEXIST) continue;  // a file without its info file holds the name
      return why == ENOENT ? TrashResult::Changed : TrashResult::NoTrash;
    }
    struct stat moved;
    if (fstatat(t.files.get(), entry.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && moved.st_dev == st.st_dev &&
        moved.st_ino == st.st_ino)
      return TrashResult::Moved;
    // Another file was swapped in under the name: it goes back. Should that
    // fail, its info file stays, so that it can be restored.
    if (common::os::rename_no_replace(t.files.get(), entry.c_str(), dir_fd, name.c_str()) == 0)
      unlinkat(t.info.get(), info_name.c_str(), 0);
    return TrashResult::Changed;
  }
  return TrashResult::NoTrash;
}

}  // namespace

TrashConfig trash_config_from(const Settings& settings) {
  TrashConfig c;
  c.on = settings.trash == "on";
  // Only an absolute XDG_DATA_HOME counts; a relative one is as if unset.
  if (!settings.data_home.empty() && settings.data_home[0] == '/')
    c.home_trash = settings.data_home + "/Trash";
  else if (!settings.home.empty() && settings.home[0] == '/')
    c.home_trash = settings.home + "/.local/share/Trash";
  return c;
}

std::string trash_info_path(const std::string& host_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : host_path) {
    const auto c = uint8_t(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

TrashResult move_to_trash(const TrashConfig& config, int dir_fd, const std::string& name,
                          const std::string& host_path, const struct stat& st) {
  Trash t;
  switch (home_trash(config.home_trash, st.st_dev, t)) {
    case Home::Usable: break;
    case Home::Unusable: return TrashResult::NoTrash;
    case Home::NotThere: {
      const UniqueFd top = top_directory(dir_fd, st.st_dev);
      if (!top.valid() || !top_trash(top.get(), st.st_dev, t)) return TrashResult::NoTrash;
      break;
    }
  }
  const std::string date = deletion_date();
  if (date.empty()) return TrashResult::NoTrash;
  const std::string info = "[Trash Info]\nPath=" + trash_info_path(host_path) + "\nDeletionDate=" + date + "\n";
  return put(t, dir_fd, name, info, st);
}

}  // namespace host::dosfs
