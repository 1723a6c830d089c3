// An archive or CD image read through libarchive: a tree of DOS names built
// once a scan, members read in blocks from the archive, or from a cache
// unpacked once where the archive can only be read from its start.
#include "host/dosfs/archive_volume.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <unordered_map>

#include "host/common/private_directory.h"
#include "host/common/write_all.h"
#include "host/dosfs/archive_headers.h"
#include "host/dosfs/archive_member_reader.h"
#include "host/dosfs/code_page.h"
#include "host/dosfs/dos_time.h"
#include "host/dosfs/drives_internal.h"
#include "host/dosfs/short_names.h"

namespace host::dosfs {

const char* const kArchiveFormats = "ZIP (also self-extracting), LZH, 7z, CAB, TAR, ISO 9660 CD images";

namespace {

constexpr uint64_t kCacheCap = uint64_t(1) << 30;  // what a whole unpack may take
constexpr uint8_t kDosBits = kReadOnly | kHidden | kSystem | kArchive;
// The ZIP methods the general reader knows (stored, deflate, bzip2, LZMA,
// zstd, xz, PPMd, and AES around one of them); others (PKZIP 1.x's shrink,
// reduce and implode, deflate64) go to Info-ZIP's unzip.
bool general_reader_knows(uint16_t zip_method) {
  for (uint16_t m : {0, 8, 12, 14, 93, 95, 98, 99})
    if (m == zip_method) return true;
  return false;
}

struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const Identity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

Identity identity_of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

struct Node {
  std::string long_name;  // UTF-8, one component
  ShortName dos;
  uint8_t attr = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
  uint64_t id = 0;
  int64_t ordinal = -1;  // the member's place in the archive; -1: a directory only implied
  std::shared_ptr<const StoredHeader> zip;  // a ZIP member's own header: its method, place and stored name
  std::vector<uint32_t> children;  // sorted by short name
};

// A scan's result: the tree and what it was read from.
struct Tree {
  std::vector<Node> nodes;  // nodes[0] is the root
  Identity identity;
  int format = 0;
  bool stream_only = false;  // members are reached only by reading all before them
  uint64_t total = 0;        // bytes of all members
  SharedArchive file;  // the archive as this scan read it
};

int base_format(int format) { return format & ARCHIVE_FORMAT_BASE_MASK; }

// The primary volume descriptor's identifier: sector 16, after its type byte.
constexpr off_t kCdIdentifierAt = 16 * 2048 + 1;

// A ZIP starts with a member, or its directory's end when empty; one behind a
// self-extracting program with the program's mark.
bool starts_like_zip(int fd) {
  unsigned char head[4];
  if (pread(fd, head, sizeof head, 0) != ssize_t(sizeof head)) return false;
  return (head[0] == 'P' && head[1] == 'K' && ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6))) ||
         (head[0] == 'M' && head[1] == 'Z');
}

// A 7z is read from its start to reach any member (solid, as most are).
bool solid_format(int format) { return base_format(format) == ARCHIVE_FORMAT_7ZIP; }

// The path's parts, or false for a name that leads out of the archive.
bool safe_parts(std::string_view path, std::vector<std::string>& parts) {
  parts.clear();
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view c = path.substr(i, j - i);
    i = j + 1;
    if (c.empty() || c == ".") continue;  // "/X" and "./X" stay inside
    if (c == "..") return false;
    parts.emplace_back(c);
  }
  return !parts.empty();
}

// Archives that can only be read from the start (solid 7z, a compressed TAR)
// are unpacked once, on the first read, into a private directory; a member
// then is a file there. Past the cap, members are read from the archive.
class UnpackCache {
 public:
  UnpackCache(SharedArchive archive, uint64_t total, uint64_t cap, std::string temp_dir)
      : archive_(std::move(archive)), fits_(total <= cap), cap_(cap), temp_dir_(std::move(temp_dir)) {}

  std::unique_ptr<VolumeReader> open(int64_t ordinal, uint32_t size) {
    if (!fits_) return nullptr;
    if (!unpacked_ && !(unpacked_ = unpack())) {
      // What was written of it goes now, not with the drive.
      fits_ = false;
      offsets_.clear();
      dir_.reset();
      return nullptr;
    }
    auto at = offsets_.find(ordinal);
    return at == offsets_.end() ? nullptr : file_member_reader(file_, at->second, size);
  }

 private:
  // Every member, one after the other, into one file: one file to make
  // however many members there are.
  bool unpack() {
    dir_ = std::make_unique<common::PrivateDirectory>("kob-unpack-", temp_dir_);
    if (dir_->path().empty()) return false;
    const std::string name = dir_->path() + "/members";
    auto fd = std::make_shared<common::UniqueFd>(
        ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd->valid()) return false;
    ArchiveSession s(*archive_);
    if (!s.ok()) return false;
    archive_entry* e;
    uint64_t written = 0;
    std::vector<char> buf(1 << 16);
    for (int64_t i = 0;; ++i) {
      const int r = archive_read_next_header(s.get(), &e);
      if (r == ARCHIVE_EOF) break;
      if (r < ARCHIVE_WARN) return false;
      if (archive_entry_filetype(e) != AE_IFREG) continue;
      offsets_[i] = written;
      la_ssize_t n;
      while ((n = archive_read_data(s.get(), buf.data(), buf.size())) > 0) {
        written += uint64_t(n);
        if (written > cap_ || common::write_all(fd->get(), buf.data(), size_t(n)) != size_t(n)) return false;
      }
      if (n < 0) return false;
    }
    file_ = fd;
    return true;
  }

  SharedArchive archive_;
  bool fits_, unpacked_ = false;
  uint64_t cap_;
  std::string temp_dir_;
  std::unique_ptr<common::PrivateDirectory> dir_;
  std::shared_ptr<const common::UniqueFd> file_;
  std::unordered_map<int64_t, uint64_t> offsets_;  // where each member's bytes start
};

class ArchiveVolume final : public Volume {
 public:
  ArchiveVolume(std::string file, std::string temp_dir) : file_(std::move(file)), temp_dir_(std::move(temp_dir)) {}

  // Whether the file open as fd is an archive: the general reader knows its
  // format by its first bytes and its end; the whole of it is read only when
  // the drive is first used, so that a drive not visited costs the start
  // nothing.
  bool probe(common::UniqueFd fd) {
    ArchiveFile file;
    file.fd = std::move(fd);
    std::vector<StoredHeader> stored;
    auto patches = std::make_shared<BytePatches>();
    if (read_lzh_headers(file.fd.get(), stored, *patches)) {
      std::sort(patches->begin(), patches->end());
      file.patches = patches;
    }
    if (!ArchiveSession(file).ok()) return false;
    char cd[5];
    if (pread(file.fd.get(), cd, sizeof cd, kCdIdentifierAt) == ssize_t(sizeof cd) && !memcmp(cd, "CD001", 5))
      format_ = ARCHIVE_FORMAT_ISO9660;
    pending_ = std::move(file.fd);
    return true;
  }

  // Reads the archive open as fd; false leaves the volume as it was.
  bool scan(common::UniqueFd fd) {
    Tree t;
    if (!build(t, std::move(fd))) return false;
    carry_over(t);
    tree_ = std::move(t);
    format_ = tree_.format;
    cache_.reset();
    return true;
  }

  Kind kind() const override {
    return (format_ & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ISO9660 ? Kind::CdImage : Kind::Archive;
  }
  bool read_only() const override { return true; }
  const std::string& host_file() const override { return file_; }

  void refresh() override {
    if (scanned()) return;  // read just now
    struct stat st;
    if (stat(file_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || identity_of(st) == tree_.identity) return;
    // Replaced or changed: the new file is read; one that is no archive now
    // leaves the drive showing what it held.
    common::UniqueFd fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.valid()) scan(std::move(fd));
  }

  bool list(const VolumePath& dir, std::vector<VolumeEntry>& out) override {
    scanned();
    const Node* n = walk(dir);
    if (!n || !(n->attr & kDirectory)) return false;
    out.clear();
    out.reserve(n->children.size());
    for (uint32_t c : n->children) out.push_back(entry_of(tree_.nodes[c]));
    return true;
  }

  bool find(const VolumePath& dir, std::string_view name, VolumeEntry& out) override {
    scanned();
    const Node* n = walk(dir);
    if (!n || !(n->attr & kDirectory)) return false;
    const Node* c = child(*n, name);
    if (!c) return false;
    out = entry_of(*c);
    return true;
  }

  std::unique_ptr<VolumeReader> open_read(const VolumePath& file, VolumeError& error) override {
    scanned();
    const Node* n = walk(file);
    error = VolumeError::NotFound;
    if (!n || (n->attr & kDirectory) || n->ordinal < 0) return nullptr;
    error = VolumeError::Damaged;
    if (n->zip && !general_reader_knows(n->zip->method)) {
      auto r = read_with_unzip(*tree_.file, n->zip->raw_name, n->size);
      if (r) error = VolumeError::None;
      return r;
    }
    if (tree_.stream_only) {
      if (!cache_) cache_ = std::make_unique<UnpackCache>(tree_.file, tree_.total, kCacheCap, temp_dir_);
      if (auto r = cache_->open(n->ordinal, n->size)) {
        error = VolumeError::None;
        return r;
      }
    }
    if (n->zip)
      if (auto r = read_zip_member(tree_.file, *n->zip)) {
        error = VolumeError::None;
        return r;
      }
    auto r = read_member(tree_.file, n->ordinal, n->size);
    if (r) error = VolumeError::None;
    return r;
  }

  std::unique_ptr<VolumeWriter> create(const VolumePath&, VolumeError& error) override {
    error = VolumeError::AccessDenied;
    return nullptr;
  }
  VolumeError rename(const VolumePath&, const VolumePath&) override { return VolumeError::AccessDenied; }
  VolumeError remove(const VolumePath&) override { return VolumeError::AccessDenied; }
  VolumeError make_dir(const VolumePath&) override { return VolumeError::AccessDenied; }
  VolumeError remove_dir(const VolumePath&) override { return VolumeError::AccessDenied; }
  VolumeError set_attributes(const VolumePath&, uint8_t) override { return VolumeError::AccessDenied; }
  VolumeError set_time(const VolumePath&, uint16_t, uint16_t) override { return VolumeError::AccessDenied; }

  // The archive's own size is what the drive holds; nothing is free.
  void fat_info(FatInfo& info, uint64_t& free_bytes) override {
    scanned();
    constexpr uint64_t kSector = 512;
    uint64_t spc = 1;
    const uint64_t size = uint64_t(tree_.identity.size);
    while (spc < 128 && (size + spc * kSector - 1) / (spc * kSector) > UINT16_MAX) spc <<= 1;
    info.bytes_per_sector = kSector;
    info.sectors_per_cluster = uint8_t(spc);
    info.clusters = uint16_t(std::min<uint64_t>((size + spc * kSector - 1) / (spc * kSector), UINT16_MAX));
    info.fat_id = 0xF8;
    free_bytes = 0;
  }

 private:
  // The first use reads the archive the probe found: true when it did now.
  bool scanned() {
    if (!pending_.valid()) return false;
    scan(std::move(pending_));
    return true;
  }

  static VolumeEntry entry_of(const Node& n) {
    VolumeEntry e;
    e.name = std::string(n.dos.view());
    e.attr = n.attr;
    e.time = n.time;
    e.date = n.date;
    e.size = n.size;
    e.id = n.id;
    e.long_name = n.long_name;
    return e;
  }

  const Node* child(const Node& dir, std::string_view name) const {
    const std::string up = dos_upper(name);
    const ShortName want = ShortName::of(up);
    if (!want.c[0]) return nullptr;
    auto it = std::lower_bound(dir.children.begin(), dir.children.end(), want,
                               [&](uint32_t c, const ShortName& w) { return tree_.nodes[c].dos < w; });
    return it != dir.children.end() && tree_.nodes[*it].dos == want ? &tree_.nodes[*it] : nullptr;
  }

  const Node* walk(const VolumePath& path) const {
    if (tree_.nodes.empty()) return nullptr;
    const Node* n = &tree_.nodes[0];
    for (const std::string& part : path) {
      if (!(n->attr & kDirectory)) return nullptr;
      n = child(*n, part);
      if (!n) return nullptr;
    }
    return n;
  }

  bool build(Tree& t, common::UniqueFd fd);
  void carry_over(Tree& t);

  std::string file_, temp_dir_;
  common::UniqueFd pending_;  // the archive found, not read yet
  int format_ = 0;
  Tree tree_;
  uint64_t next_id_ = 1;
  std::unique_ptr<UnpackCache> cache_;
};

// One member as a scan found it, from libarchive or from the ZIP directory.
struct Found {
  std::string name;  // UTF-8, '/' between directories
  bool dir = false;
  bool skipped = false;  // a link or device: never followed, not listed
  int64_t size = 0;
  bool read_only = false;
  time_t mtime = 0;
  const StoredHeader* stored = nullptr;
};

// A ZIP's members straight from its central directory: no walk through the
// local headers. What was made on Unix keeps its mode in the high half of
// the external attributes, links among them.
void zip_members(const std::vector<StoredHeader>& stored, std::vector<Found>& out) {
  for (const StoredHeader& h : stored) {
    Found f;
    f.name = h.utf8 ? h.name : cp437_to_utf8(h.name);
    f.stored = &h;
    const mode_t mode = mode_t(h.external >> 16);
    const bool unix_made = h.made_on == 3;
    f.dir = (!f.name.empty() && f.name.back() == '/') || (h.has_attr && (h.attr & kDirectory)) ||
            (unix_made && S_ISDIR(mode));
    f.skipped = unix_made && mode != 0 && !S_ISDIR(mode) && !S_ISREG(mode);
    f.size = f.dir ? 0 : h.unpacked;
    f.read_only = unix_made && mode != 0 && !(mode & S_IWUSR);
    out.push_back(std::move(f));
  }
}

bool ArchiveVolume::build(Tree& t, common::UniqueFd fd) {
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  t.identity = identity_of(st);
  // An LZH is known by its headers before the general reader sees it.
  std::vector<StoredHeader> stored;
  auto patches = std::make_shared<BytePatches>();
  bool have_stored = read_lzh_headers(fd.get(), stored, *patches);
  std::sort(patches->begin(), patches->end());
  auto file = std::make_shared<ArchiveFile>();
  file->fd = std::move(fd);
  file->path = file_;
  if (have_stored && !patches->empty()) file->patches = patches;
  t.file = file;
  const int raw = file->fd.get();
  std::vector<Found> found;
  // A ZIP's directory says everything a listing needs, quicker than the general reader.
  if (starts_like_zip(raw) && read_zip_headers(raw, stored)) {
    t.format = ARCHIVE_FORMAT_ZIP;
    zip_members(stored, found);
  } else {
    Utf8Names utf8;
    ArchiveSession s(*file);
    if (!s.ok()) return false;
    archive_entry* e;
    for (int64_t ordinal = 0;; ++ordinal) {
      const int r = archive_read_next_header(s.get(), &e);
      if (r == ARCHIVE_EOF) break;
      if (r < ARCHIVE_WARN) {
        if (ordinal == 0) return false;  // nothing recognised: no archive
        break;                           // damaged past here: what was read shows
      }
      if (ordinal == 0) {
        t.format = archive_format(s.get());
        t.stream_only = solid_format(t.format) || archive_filter_count(s.get()) > 1;
        if (base_format(t.format) == ARCHIVE_FORMAT_ZIP && read_zip_headers(raw, stored)) {
          zip_members(stored, found);
          break;  // the directory has said everything
        }
        if (base_format(t.format) != ARCHIVE_FORMAT_LHA) have_stored = false;
      }
      Found f;
      const StoredHeader* h = have_stored && size_t(ordinal) < stored.size() ? &stored[size_t(ordinal)] : nullptr;
      const mode_t type = archive_entry_filetype(e);
      // Links are never followed, and name nothing here.
      f.skipped = archive_entry_hardlink(e) || (type != AE_IFREG && type != AE_IFDIR);
      f.dir = type == AE_IFDIR;
      if (h && !h->name.empty()) {
        f.name = h->utf8 ? h->name : cp437_to_utf8(h->name);
      } else if (const char* u = archive_entry_pathname_utf8(e)) {
        f.name = u;
      } else if (const char* name = archive_entry_pathname(e)) {
        f.name = cp437_to_utf8(name);
      }
      f.size = f.dir ? 0 : std::max<int64_t>(0, archive_entry_size(e));
      f.read_only = !(archive_entry_perm(e) & S_IWUSR);
      f.mtime = archive_entry_mtime(e);
      f.stored = h;
      found.push_back(std::move(f));
    }
  }
  t.nodes.emplace_back();
  t.nodes[0].attr = kDirectory;
  pack_dos_time(st.st_mtime, t.nodes[0].time, t.nodes[0].date);
  // Children by long name while the tree grows.
  std::vector<std::unordered_map<std::string, uint32_t>> by_name(1);
  std::vector<std::string> parts;
  const bool zip = base_format(t.format) == ARCHIVE_FORMAT_ZIP;
  for (size_t ordinal = 0; ordinal < found.size(); ++ordinal) {
    const Found& f = found[ordinal];
    const StoredHeader* h = f.stored;
    if (f.skipped || !safe_parts(f.name, parts)) continue;
    uint32_t at = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      auto known = by_name[at].find(parts[i]);
      const bool last = i + 1 == parts.size();
      if (known != by_name[at].end() &&
          (!last || (t.nodes[known->second].attr & kDirectory) == (f.dir ? kDirectory : 0))) {
        at = known->second;
        if (!(t.nodes[at].attr & kDirectory)) break;  // a file in the way of a path
        if (!last) continue;
      } else {
        if (known != by_name[at].end()) break;  // a file and a directory of one name: the first stays
        const uint32_t n = uint32_t(t.nodes.size());
        t.nodes.emplace_back();
        by_name.emplace_back();
        t.nodes[n].long_name = parts[i];
        t.nodes[n].attr = kDirectory;
        t.nodes[n].time = t.nodes[0].time;
        t.nodes[n].date = t.nodes[0].date;
        t.nodes[at].children.push_back(n);
        by_name[at].emplace(parts[i], n);
        at = n;
        if (!last) continue;
      }
      // The member itself; a later one of the same name replaces it, as unpacking would.
      Node& node = t.nodes[at];
      node.ordinal = f.dir ? -1 : int64_t(ordinal);
      node.size = uint32_t(std::min<int64_t>(f.size, UINT32_MAX));
      if (!f.dir) t.total += uint64_t(f.size);
      uint8_t attr = f.dir ? kDirectory : 0;
      if (h && h->has_attr) {
        attr |= h->attr & kDosBits;
      } else if (!f.dir && f.read_only) {
        attr |= kReadOnly;
      }
      node.attr = attr;
      if (h && h->has_dos_time) {
        node.time = h->time;
        node.date = h->date;
      } else {
        pack_dos_time(f.mtime, node.time, node.date);
      }
      node.zip = h && zip ? std::make_shared<StoredHeader>(*h) : nullptr;
    }
  }
  return true;
}

// Short names for every directory's children, those a member had before
// kept; ids kept for the same paths.
void ArchiveVolume::carry_over(Tree& t) {
  std::map<std::string, std::pair<ShortName, uint64_t>> before;
  std::vector<std::pair<uint32_t, std::string>> todo{{0u, std::string()}};
  if (!tree_.nodes.empty()) {
    while (!todo.empty()) {
      auto [n, path] = todo.back();
      todo.pop_back();
      for (uint32_t c : tree_.nodes[n].children) {
        std::string p = path + "/" + tree_.nodes[c].long_name;
        before[p] = {tree_.nodes[c].dos, tree_.nodes[c].id};
        todo.emplace_back(c, p);
      }
    }
  }
  todo = {{0u, std::string()}};
  while (!todo.empty()) {
    auto [n, path] = todo.back();
    todo.pop_back();
    std::vector<uint32_t>& kids = t.nodes[n].children;
    std::sort(kids.begin(), kids.end(),
              [&](uint32_t a, uint32_t b) { return t.nodes[a].long_name < t.nodes[b].long_name; });
    std::string pool;
    std::vector<uint32_t> offsets;
    std::vector<ShortName> kept(kids.size()), out(kids.size());
    bool any_kept = false;
    for (size_t i = 0; i < kids.size(); ++i) {
      Node& k = t.nodes[kids[i]];
      offsets.push_back(uint32_t(pool.size()));
      pool += k.long_name;
      pool += '\0';
      auto b = before.find(path + "/" + k.long_name);
      if (b != before.end()) {
        kept[i] = b->second.first;
        k.id = b->second.second;
        any_kept = true;
      } else {
        k.id = next_id_++;
      }
    }
    short_names(pool.data(), offsets.data(), kids.size(), -1, out.data(), any_kept ? kept.data() : nullptr);
    for (size_t i = 0; i < kids.size(); ++i) {
      t.nodes[kids[i]].dos = out[i];
      if (t.nodes[kids[i]].attr & kDirectory) todo.emplace_back(kids[i], path + "/" + t.nodes[kids[i]].long_name);
    }
    std::sort(kids.begin(), kids.end(), [&](uint32_t a, uint32_t b) { return t.nodes[a].dos < t.nodes[b].dos; });
  }
}

}  // namespace

std::unique_ptr<Volume> open_archive_volume(const std::string& host_file, const std::string& temp_dir) {
  common::UniqueFd fd(::open(host_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return nullptr;
  auto v = std::make_unique<ArchiveVolume>(host_file, temp_dir);
  if (!v->probe(std::move(fd))) return nullptr;
  return v;
}

}  // namespace host::dosfs
