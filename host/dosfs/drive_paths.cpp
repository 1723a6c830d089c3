// DOS paths resolved to the host files behind them, and back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "host/common/os_calls.h"
#include "host/common/words.h"
#include "host/dosfs/code_page.h"
#include "host/dosfs/dos_names.h"
#include "host/dosfs/drives.h"
#include "host/dosfs/drives_internal.h"
#include "host/dosfs/short_names.h"

namespace host::dosfs {

std::string canonical(const std::string& p) {
  char buf[PATH_MAX];
  if (realpath(p.c_str(), buf)) return buf;
  return p;
}

// The host path's components below root, or false when it is not under root.
bool below(const std::string& path, const std::string& root, std::vector<std::string>& parts) {
  if (root != "/") {
    if (path.compare(0, root.size(), root) != 0) return false;
    if (path.size() > root.size() && path[root.size()] != '/') return false;
  }
  parts.clear();
  for (std::string_view part : common::split_parts(std::string_view(path).substr(root == "/" ? 0 : root.size()), '/'))
    parts.emplace_back(part);
  return true;
}

std::string Drives::host_of(int drive, const std::vector<std::string>& parts, size_t count) const {
  std::string p = drives_[drive].root;
  count = std::min(count, parts.size());
  for (size_t i = 0; i < count; ++i) {
    if (p.back() != '/') p += '/';
    p += parts[i];
  }
  return p;
}

bool Drives::resolve(const char* dos, Path& out) {
  if (!dos) return false;
  std::string_view s(dos);
  int d = current_;
  if (s.size() >= 2 && s[1] == ':') {
    uint8_t l = dos_upper(uint8_t(s[0]));
    if (l < 'A' || l > 'Z') return false;
    d = l - 'A';
    s.remove_prefix(2);
  }
  if (!drives_[d].mapped) return false;
  out = Path{};
  out.drive = d;
  if (!s.empty() && (s[0] == '\\' || s[0] == '/')) {
    out.named = true;
  } else {
    out.parts = drives_[d].cwd;
    out.plain = out.parts.empty();  // the way to the current directory was not looked at here
  }
  const std::vector<std::string_view> comps = common::split_parts(s, "\\/");
  for (size_t i = 0; i < comps.size(); ++i) {
    std::string_view c = comps[i];
    out.named = true;
    out.typed = std::string(c);
    out.parent_fat = -1;
    if (c == ".") continue;
    if (c == "..") {  // a drive's root is its top: ".." there stays there
      if (!out.parts.empty()) out.parts.pop_back();
      continue;
    }
    auto listing = cache_.get(host_of(out), &out.parent);
    out.parent_fat = listing->fat ? 1 : 0;
    if (const DirEntry* e = listing->find(c)) {
      out.parts.emplace_back(listing->host(*e));
      out.plain = out.plain && listing->plain(*e);
      continue;
    }
    if (i + 1 != comps.size()) return false;
    out.parts.push_back(cp437_to_utf8(c));
    out.exists = false;
  }
  // Nothing beyond the drive's root is reached, not even through a link. A
  // way with no link on it below the (real) root stays below it; files are
  // opened by descriptor and checked again as opened.
  out.outside = !out.plain && !within_drive(d, out.exists ? host_of(out) : parent_of(out));
  return !out.outside;
}

// An existing entry below the drive's root, named by the path.
bool Drives::resolve_entry(const char* dos, Path& out) {
  return resolve(dos, out) && out.exists && out.named && !out.parts.empty();
}

// A DOS program could never follow a link out of its drive: what a path leads
// to must lie below the root, and a link that leads nowhere leads nowhere safe.
bool Drives::within_drive(int drive, const std::string& host_path) const {
  const std::string& root = drives_[drive].root;
  if (root == "/") return true;
  char buf[PATH_MAX];
  std::vector<std::string> parts;
  return realpath(host_path.c_str(), buf) && below(buf, root, parts);
}

// What a descriptor names is fixed once it is open, so checking where it is
// cannot race with a link swapped in: writes resolve, open, then check.
std::string fd_path(int fd) { return common::os::descriptor_path(fd); }

bool Drives::fd_within_drive(int drive, int fd) const {
  const std::string& root = drives_[drive].root;
  if (root == "/") return true;
  std::vector<std::string> parts;
  std::string p = fd_path(fd);
  return !p.empty() && below(p, root, parts);
}

// The drive's root, held open to open what lies below it. Opened again when
// its path names another directory now; held only when it is the directory
// its path named as it was opened (no link put in its place).
int Drives::root_descriptor(int drive) const {
  const Drive& d = drives_[drive];
  struct stat now;
  if (stat(d.root.c_str(), &now) != 0) return -1;
  if (d.root_fd.valid() && now.st_dev == d.root_dev && now.st_ino == d.root_ino) return d.root_fd.get();
  d.root_fd.reset(common::os::open_directory_location(d.root.c_str()));
  struct stat held;
  if (!d.root_fd.valid() || fstat(d.root_fd.get(), &held) != 0 || fd_path(d.root_fd.get()) != d.root) {
    d.root_fd.reset();
    return -1;
  }
  d.root_dev = held.st_dev;
  d.root_ino = held.st_ino;
  return d.root_fd.get();
}

// The held root of a drive that is not the host's root, and host_path
// relative to it ("." for the root itself); false when host_path is not
// written below the root or the root cannot be held.
bool Drives::below_root(int drive, const std::string& host_path, int& root_fd, std::string& rel) const {
  const std::string& root = drives_[drive].root;
  if (root == "/" || host_path.compare(0, root.size(), root) != 0) return false;
  if (host_path.size() > root.size() && host_path[root.size()] != '/') return false;
  const size_t from = host_path.find_first_not_of('/', root.size());
  rel = from == std::string::npos ? std::string(".") : host_path.substr(from);
  root_fd = root_descriptor(drive);
  return root_fd >= 0;
}

namespace {

// Whether opening below the held root could not tell where the way leads:
// a link given by an absolute path, or a kernel that cannot promise it.
bool cannot_tell(int err) { return err == EXDEV || err == ENOSYS; }

}  // namespace

// The directory, opened, when it lies on the drive; -1 otherwise.
int Drives::open_dir_within_drive(int drive, const std::string& dir) const {
  // The kernel keeps the lookup below the root: nothing to check after.
  int root_fd = -1;
  std::string rel;
  if (below_root(drive, dir, root_fd, rel)) {
    const int fd = common::os::open_directory_location_beneath(root_fd, rel.c_str());
    if (fd >= 0 || !cannot_tell(errno)) return fd;
  }
  // Only located: a directory one may write in but not list is still a place to write.
  int fd = common::os::open_directory_location(dir.c_str());
  if (fd >= 0 && !fd_within_drive(drive, fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool Drives::link_leaves_drive(int drive, const std::string& host_path) const {
  struct stat st;
  return drives_[drive].root != "/" && lstat(host_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
         !within_drive(drive, host_path);
}

// The host name a new entry gets: the name as typed (case kept), if DOS would
// accept it and no entry differs from it only in case.
bool Drives::new_host_name(const Path& p, std::string& host_name) {
  std::string name;
  if (p.exists || p.parts.empty() || !valid_new_name(p.typed, name)) return false;
  host_name = cp437_to_utf8(name);
  return !cache_.get(parent_of(p))->has_case_variant(host_name);
}

std::string Drives::dos_names_of(int drive, const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    std::string dir = host_of(drive, parts, i);
    // Most of a path's names need no listing of their directory.
    if (ShortName known = cache_.short_name_without_listing(dir, parts[i]); known.c[0]) {
      out += known.view();
      continue;
    }
    auto listing = cache_.get(dir);
    const DirEntry* e = listing->find_host(parts[i]);
    out += e ? std::string(e->dos.view()) : short_names({parts[i]})[0];  // gone meanwhile, or not there yet
  }
  return out;
}

std::string Drives::dos_path_of(const std::string& host_path) {
  std::string p = canonical(host_path);
  int found = -1;
  std::vector<std::string> parts, best_parts;
  for (int d = 0; d < kDriveCount; ++d) {
    if (!drives_[d].mapped || drives_[d].volume || !below(p, drives_[d].root, parts)) continue;
    if (found < 0 || drives_[d].root.size() > drives_[found].root.size()) {
      found = d;
      best_parts = parts;
    }
  }
  if (found < 0) return {};
  return std::string(1, char('A' + found)) + ":\\" + dos_names_of(found, best_parts);
}

std::string Drives::host_path(const char* dos_path) {
  if (volume_drive_of(dos_path) >= 0) return {};  // a member is no host file
  Path p;
  if (!resolve(dos_path, p)) return {};
  return host_of(p);
}

TargetResult Drives::write_target(const char* dos_path, const std::string& new_name, WriteTarget& out) {
  if (volume_drive_of(dos_path) >= 0) return TargetResult::Outside;  // no host directory to write in
  Path p;
  if (!resolve(dos_path, p)) return p.outside ? TargetResult::Outside : TargetResult::NoPath;
  if (!p.named || p.parts.empty()) return TargetResult::BadName;
  std::string dir, name;
  if (p.exists) {
    const std::string real = canonical(host_of(p));
    const size_t slash = real.rfind('/');
    if (slash == std::string::npos) return TargetResult::NoPath;
    dir = slash == 0 ? "/" : real.substr(0, slash);
    name = real.substr(slash + 1);
  } else {
    if (!new_name.empty()) {
      name = new_name;
    } else if (!new_host_name(p, name)) {
      return TargetResult::BadName;
    }
    dir = parent_of(p);
  }
  // A new entry's directory was looked at by the resolving just now.
  struct stat st;
  if (!p.exists && p.parent_fat >= 0) st = p.parent;
  else if (stat(dir.c_str(), &st) != 0) st.st_mode = 0;
  if (!S_ISDIR(st.st_mode)) return TargetResult::NoPath;
  const int fd = open_dir_within_drive(p.drive, dir);
  if (fd < 0) return TargetResult::Outside;
  cache_.writing(dir, st);
  out = WriteTarget{fd, name, p.exists, dir};
  return TargetResult::Ok;
}

void Drives::written(const WriteTarget& target) { cache_.created(target.dir, target.name); }

int Drives::open_to_read(const char* dos_path) {
  if (volume_drive_of(dos_path) >= 0) return -1;  // a member is no host file: read it by its DOS handle
  Path p;
  if (!resolve_entry(dos_path, p)) return -1;
  struct stat st;
  return open_resolved(p, st);
}

// The regular file p names opened to read, following links that stay on the
// drive; -1 otherwise.
int Drives::open_within_drive(const Path& p) const {
  // O_NONBLOCK is for a FIFO's open alone, which must not wait for a writer.
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  const std::string host = host_of(p);
  // Below the host's root every way is on the drive.
  if (drives_[p.drive].root == "/") return ::open(host.c_str(), kFlags);
  // The kernel keeps the lookup below the root, links within it followed; a
  // way known to have none takes none put in meanwhile.
  int root_fd = -1;
  std::string rel;
  if (below_root(p.drive, host, root_fd, rel)) {
    const int fd = common::os::open_beneath(root_fd, rel.c_str(), kFlags | (p.plain ? O_NOFOLLOW : 0));
    if (fd >= 0 || !cannot_tell(errno)) return fd;
  }
  // The one lookup that follows links (none to follow on a plain way); the
  // name it ends in is opened in its directory, opened within the drive, and
  // follows nothing further.
  const std::string real = p.plain ? host : canonical(host);
  const size_t slash = real.rfind('/');
  if (slash == std::string::npos || slash + 1 == real.size()) return -1;
  const int dir = open_dir_within_drive(p.drive, slash == 0 ? "/" : real.substr(0, slash));
  if (dir < 0) return -1;
  const int fd = openat(dir, real.c_str() + slash + 1, kFlags | O_NOFOLLOW);
  ::close(dir);
  return fd;
}

// The regular file p names, opened, and its status as opened.
int Drives::open_resolved(const Path& p, struct stat& st) {
  const int fd = open_within_drive(p);
  // O_NONBLOCK was for a FIFO's open alone; a file is read as any other.
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, 0) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

int Drives::open_source(const char* dos_path, std::string& host, int& attributes) {
  if (volume_drive_of(dos_path) >= 0) return HostPaths::open_source(dos_path, host, attributes);
  attributes = -1;
  host.clear();
  Path p;
  if (!resolve_entry(dos_path, p)) return -1;
  host = host_of(p);
  struct stat opened;
  const int fd = open_resolved(p, opened);
  if (fd < 0) return -1;
  // The attributes as get_attributes reads them for the entry, read from the
  // very file open.
  const bool fat = p.parent_fat >= 0 ? p.parent_fat != 0 : cache_.get(parent_of(p))->fat;
  attributes = attributes_of_open(fd, opened, host, p.parts.back(), fat);
  return fd;
}

std::string Drives::host_cwd() {
  const Drive& d = drives_[current_];
  if (!d.volume) return host_of(current_, d.cwd);
  // A volume's nearest host directory: where its file lies.
  const size_t slash = d.root.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : d.root.substr(0, slash);
}

}  // namespace host::dosfs
