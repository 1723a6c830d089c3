// DOS drives over host directories: paths, searches, attributes, streams.
#include "host/dosfs/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/dosfs/attribute_store.h"
#include "host/dosfs/code_page.h"
#include "host/dosfs/dos_names.h"
#include "host/dosfs/dos_time.h"
#include "host/dosfs/short_names.h"

namespace host::dosfs {
namespace {

constexpr uint16_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kLabel = 0x08, kDirectory = 0x10,
                   kArchive = 0x20;
constexpr uint32_t kBufferSize = 4096;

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
  size_t i = root == "/" ? 0 : root.size();
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return true;
}


bool read_only_mode(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

void fill_record(FindRecord& rec, const std::string& name, uint8_t attr, const struct stat& st) {
  rec.attr = attr;
  pack_dos_time(st.st_mtime, rec.time, rec.date);
  // DOS sizes are 32-bit; larger files show the largest size the field holds.
  rec.size = (attr & kDirectory) ? 0 : st.st_size > INT32_MAX ? INT32_MAX : int32_t(st.st_size);
  snprintf(rec.name, sizeof rec.name, "%s", name.c_str());
}

}  // namespace

Drives::Config Drives::config_from_environment() {
  Config c;
  c.roots['C'] = "/";
  for (char l = 'A'; l <= 'Z'; ++l) {
    std::string var = std::string("KOB_DRIVE_") + l;
    if (const char* v = getenv(var.c_str()); v && *v) c.roots[l] = v;
  }
  char buf[PATH_MAX];
  c.cwd = getcwd(buf, sizeof buf) ? buf : "/";
  return c;
}

Drives::Drives(Config config)
    : config_(std::move(config)),
      store_(config_.attributes ? config_.attributes : &host_attribute_store()),
      cache_(program_, *store_) {
  for (auto& [letter, root] : config_.roots) {
    char l = char(toupper(uint8_t(letter)));
    if (l < 'A' || l > 'Z') continue;
    struct stat st;
    std::string r = canonical(root);
    if (stat(r.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;  // no such drive
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    drives_[l - 'A'] = Drive{true, r, {}};
  }
  if (!config_.program_file.empty()) {
    struct stat st, dst;
    std::string p = canonical(config_.program_file);
    size_t slash = p.rfind('/');
    std::string dir = slash == 0 ? "/" : p.substr(0, slash);
    if (slash != std::string::npos && stat(p.c_str(), &st) == 0 && stat(dir.c_str(), &dst) == 0)
      program_ = ProgramFile{true, dst.st_dev, st.st_dev, dst.st_ino, st.st_ino, p.substr(slash + 1)};
  }
  // The drive whose root is the longest prefix of the working directory.
  std::string cwd = canonical(config_.cwd);
  size_t best = 0;
  int found = -1;
  std::vector<std::string> parts;
  for (int d = 0; d < 26; ++d) {
    if (!drives_[d].mapped || !below(cwd, drives_[d].root, parts)) continue;
    if (found < 0 || drives_[d].root.size() > best) {
      found = d;
      best = drives_[d].root.size();
      drives_[d].cwd = parts;
    }
  }
  if (found >= 0) {
    current_ = found;
  } else {
    for (int d : {2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
      if (drives_[d].mapped) {
        current_ = d;
        break;
      }
  }
  for (int d = 0; d < 26; ++d)
    if (d != found) drives_[d].cwd.clear();
  if (drives_[current_].mapped && ::chdir(host_cwd().c_str()) != 0) {
    // Children then start wherever the process is; the DOS view is unaffected.
  }
}

Drives::~Drives() {
  for (Handle& h : handles_)
    if (h.fd >= 0) ::close(h.fd);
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
  }
  std::vector<std::string_view> comps;
  for (size_t i = 0; i <= s.size();) {
    size_t j = s.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) comps.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  for (size_t i = 0; i < comps.size(); ++i) {
    std::string_view c = comps[i];
    out.named = true;
    out.typed = std::string(c);
    if (c == ".") continue;
    if (c == "..") {  // a drive's root is its top: ".." there stays there
      if (!out.parts.empty()) out.parts.pop_back();
      continue;
    }
    auto listing = cache_.get(host_of(out));
    if (const DirEntry* e = listing->find(c)) {
      out.parts.push_back(e->host);
      continue;
    }
    if (i + 1 != comps.size()) return false;
    out.parts.push_back(cp437_to_utf8(c));
    out.exists = false;
  }
  // Nothing beyond the drive's root is reached, not even through a link.
  return within_drive(d, out.exists ? host_of(out) : parent_of(out));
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
    const DirEntry* e = cache_.get(host_of(drive, parts, i))->find_host(parts[i]);
    if (i) out += '\\';
    out += e ? e->dos : short_names({parts[i]})[0];  // gone meanwhile, or not there yet
  }
  return out;
}

int Drives::attributes_of(const std::string& dir, const std::string& name, bool fat, struct stat* out) {
  std::string path = dir == "/" ? "/" + name : dir + "/" + name;
  struct stat local;
  struct stat& st = out ? *out : local;
  if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) return -1;
  int a = S_ISDIR(st.st_mode) ? kDirectory : 0;
  if (fat) {
    int b = store_->read(path, true);
    if (b >= 0) return (b & (kReadOnly | kHidden | kSystem | kArchive)) | a;
  }
  if (read_only_mode(st)) a |= kReadOnly;
  int stored = store_->read(path, false);
  if (stored >= 0) a |= stored & (kHidden | kSystem | kArchive);
  if (!name.empty() && name[0] == '.') a |= kHidden;
  return a;
}

bool Drives::is_current_dir_or_above(const Path& p) const {
  const auto& cwd = drives_[p.drive].cwd;
  if (p.parts.size() > cwd.size()) return false;
  for (size_t i = 0; i < p.parts.size(); ++i)
    if (p.parts[i] != cwd[i]) return false;
  return true;
}

std::string Drives::dos_path_of(const std::string& host_path) {
  std::string p = canonical(host_path);
  int found = -1;
  std::vector<std::string> parts, best_parts;
  for (int d = 0; d < 26; ++d) {
    if (!drives_[d].mapped || !below(p, drives_[d].root, parts)) continue;
    if (found < 0 || drives_[d].root.size() > drives_[found].root.size()) {
      found = d;
      best_parts = parts;
    }
  }
  if (found < 0) return {};
  return std::string(1, char('A' + found)) + ":\\" + dos_names_of(found, best_parts);
}

// Searches.

int Drives::find_first(const char* pattern, uint16_t mask, FindRecord& rec) {
  if (!pattern) return -1;
  std::string_view s(pattern);
  size_t cut = s.find_last_of("\\/:");
  std::string dir(cut == std::string_view::npos ? std::string_view() : s.substr(0, cut + 1));
  std::string_view last = cut == std::string_view::npos ? s : s.substr(cut + 1);
  if (last.empty()) return -1;
  Path p;
  if (!resolve(dir.c_str(), p) || !p.exists) return -1;
  auto listing = cache_.get(host_of(p));
  if (!listing->readable) return -1;  // not even "." and ".."
  int slot = rec.search >= 0 && rec.search < int(searches_.size()) ? rec.search : next_search_++ % int(searches_.size());
  Search& search = searches_[size_t(slot)];
  search = Search{};
  rec.search = slot;
  // Only the volume label was asked for, and these drives have none.
  if ((mask & ~(kReadOnly | kArchive)) == kLabel) return -1;
  search.dir = host_of(p);
  search.drive = p.drive;
  search.listing = listing;
  search.special = p.parts.empty() ? 2 : 0;  // no "." and ".." in a root
  memcpy(search.pattern, fcb_pattern(last).c, 11);
  search.mask = mask;
  search.active = true;
  return next_match(search, rec);
}

int Drives::find_next(FindRecord& rec) {
  if (rec.search < 0 || rec.search >= int(searches_.size())) return -1;
  Search& s = searches_[size_t(rec.search)];
  return s.active ? next_match(s, rec) : -1;
}

int Drives::next_match(Search& s, FindRecord& rec) {
  FcbPattern pattern;
  memcpy(pattern.c, s.pattern, 11);
  const uint16_t shown = s.mask & (kHidden | kSystem | kDirectory);
  while (s.special < 2) {
    const char* name = s.special == 0 ? "." : "..";
    ++s.special;
    if (!(shown & kDirectory) || !fcb_match(pattern, name)) continue;
    struct stat st;
    std::string dir = name[1] ? s.dir.substr(0, std::max<size_t>(1, s.dir.rfind('/'))) : s.dir;
    if (stat(dir.c_str(), &st) != 0) memset(&st, 0, sizeof st);
    fill_record(rec, name, kDirectory, st);
    return 0;
  }
  const auto& entries = s.listing->entries;
  while (s.pos < entries.size()) {
    const DirEntry& e = entries[s.pos++];
    if (!fcb_match(pattern, e.dos)) continue;
    if (link_leaves_drive(s.drive, s.dir + "/" + e.host)) continue;
    struct stat st;
    int attr = attributes_of(s.dir, e.host, s.listing->fat, &st);
    // Hidden, system and directory entries only when asked for.
    if (attr < 0 || (attr & (kHidden | kSystem | kDirectory) & ~shown)) continue;
    fill_record(rec, e.dos, uint8_t(attr), st);
    return 0;
  }
  s = Search{};
  return -1;
}

// Attributes.

int Drives::get_attributes(const char* path) {
  Path p;
  if (!resolve_entry(path, p)) return -1;
  std::string dir = parent_of(p);
  return attributes_of(dir, p.parts.back(), cache_.get(dir)->fat);
}

int Drives::set_attributes(const char* path, uint16_t attr) {
  // DOS refuses the directory and label bits, and anything it does not know.
  if (attr & ~(kReadOnly | kHidden | kSystem | kArchive)) return -1;
  Path p;
  if (!resolve_entry(path, p)) return -1;
  std::string dir = parent_of(p), host = host_of(p);
  const std::string& name = p.parts.back();
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return -1;
  if (cache_.get(dir)->fat) return store_->write(host, uint8_t(attr), true) ? 0 : -1;

  const bool dot = name[0] == '.';
  if (dot && !(attr & kHidden)) return -1;  // a leading dot hides, whatever is stored
  const int stored = store_->read(host, false);
  const uint8_t had = stored < 0 ? 0 : uint8_t(stored & (kHidden | kSystem | kArchive));
  uint8_t want = attr & (kHidden | kSystem | kArchive);
  if (dot) want = uint8_t((want & ~kHidden) | (had & kHidden));
  const mode_t mode = st.st_mode & 07777;
  const mode_t final_mode = (attr & kReadOnly) ? mode & ~S_IWUSR : mode | S_IWUSR;
  const bool store_bits = want != had;

  if (store_bits) {
    // The owner cannot set an extended attribute on a file it may not write.
    bool lifted = !(mode & S_IWUSR);
    if (lifted && chmod(host.c_str(), mode | S_IWUSR) != 0) return -1;
    uint8_t value = uint8_t(want | (attr & kReadOnly) | (S_ISDIR(st.st_mode) ? kDirectory : 0));
    if (!store_->write(host, value, false)) {
      if (lifted) chmod(host.c_str(), mode);
      return -1;
    }
  }
  if (chmod(host.c_str(), final_mode) != 0) {
    if (store_bits) {
      if (stored < 0) store_->erase(host);
      else store_->write(host, uint8_t(stored), false);
    }
    chmod(host.c_str(), mode);
    return -1;
  }
  return 0;
}

// Entries.

int Drives::rename_file(const char* from, const char* to) {
  Path a, b;
  if (!resolve_entry(from, a)) return -1;
  // The target must be new: never replace, not even a case variant.
  if (!resolve(to, b) || b.drive != a.drive) return -1;
  std::string name;
  if (!new_host_name(b, name)) return -1;
  b.parts.back() = name;
  std::string src = host_of(a), dst = host_of(b);
  struct stat st;
  if (lstat(src.c_str(), &st) != 0) return -1;
  // Only the program's own file may take the program's name.
  if (program_.set && dos_upper(name) == "KOB.EXE" && (st.st_dev != program_.dev || st.st_ino != program_.ino))
    return -1;
  if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the no-replace flag: check, then rename.
    struct stat t;
    if (lstat(dst.c_str(), &t) == 0 || errno != ENOENT) return -1;
    if (::rename(src.c_str(), dst.c_str()) != 0) return -1;
  }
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
  Path p;
  if (!resolve_entry(path, p)) return -1;
  std::string host = host_of(p), dir = parent_of(p);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  int attr = attributes_of(dir, p.parts.back(), cache_.get(dir)->fat);
  if (attr < 0 || (attr & kReadOnly)) return -1;
  if (unlink(host.c_str()) != 0) return -1;
  cache_.forget(dir);
  return 0;
}

int Drives::make_dir(const char* path) {
  Path p;
  std::string name;
  if (!resolve(path, p) || !new_host_name(p, name)) return -1;
  p.parts.back() = name;
  if (mkdir(host_of(p).c_str(), 0777) != 0) return -1;
  cache_.forget(parent_of(p));
  return 0;
}

int Drives::remove_dir(const char* path) {
  Path p;
  if (!resolve_entry(path, p)) return -1;
  std::string host = host_of(p);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  if (is_current_dir_or_above(p)) return -1;  // DOS: "attempt to remove current directory"
  if (rmdir(host.c_str()) != 0) return -1;
  cache_.forget(parent_of(p));
  cache_.forget(host);
  return 0;
}

int Drives::change_dir(const char* path) {
  Path p;
  if (!resolve(path, p) || !p.exists || !p.named) return -1;
  std::string host = host_of(p);
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  if (p.drive == current_) {
    if (::chdir(host.c_str()) != 0) return -1;
  } else if (access(host.c_str(), X_OK) != 0) {
    return -1;
  }
  drives_[p.drive].cwd = p.parts;
  return 0;
}

int Drives::get_drive() { return current_; }

void Drives::set_drive(int drive) {
  if (drive < 0 || drive >= 26 || !drives_[drive].mapped) return;  // DOS keeps the current drive
  current_ = drive;
  if (::chdir(host_cwd().c_str()) != 0) {
    // A directory gone meanwhile: the DOS view stays, as DOS's would.
  }
}

int Drives::get_cwd(char* buf, int capacity) {
  if (!buf || !drives_[current_].mapped) return -1;
  std::string text = std::string(1, char('A' + current_)) + ":\\" + dos_names_of(current_, drives_[current_].cwd);
  if (int(text.size()) + 1 > capacity) return -1;
  memcpy(buf, text.c_str(), text.size() + 1);
  return 0;
}

// Streams.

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
  while (!out.empty()) {
    ssize_t n = ::write(h->fd, out.data(), out.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    out.remove_prefix(size_t(n));
    h->base += n;
  }
  return length;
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

int Drives::fat_info(int drive, FatInfo& info) {
  int d = drive == 0 ? current_ : drive - 1;
  if (d < 0 || d >= 26 || !drives_[d].mapped) return -1;
  struct statvfs v;
  if (statvfs(drives_[d].root.c_str(), &v) != 0) return -1;
  uint64_t block = v.f_frsize ? v.f_frsize : v.f_bsize;
  uint64_t spc = std::clamp<uint64_t>(block / 512, 1, 128);
  uint64_t clusters = uint64_t(v.f_blocks) * block / (spc * 512);
  info.bytes_per_sector = 512;
  info.sectors_per_cluster = uint8_t(spc);
  info.clusters = uint16_t(std::min<uint64_t>(clusters, 65535));
  info.fat_id = 0xF8;  // fixed disk
  return 0;
}

std::string Drives::host_path(const char* dos_path) {
  Path p;
  if (!resolve(dos_path, p)) return {};
  return host_of(p);
}

std::string Drives::host_cwd() { return host_of(current_, drives_[current_].cwd); }

}  // namespace host::dosfs
