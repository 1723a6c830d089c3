// Directory searches: find first and find next over cached listings.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "host/common/os_calls.h"
#include "host/dosfs/dos_names.h"
#include "host/dosfs/dos_time.h"
#include "host/dosfs/drives.h"
#include "host/dosfs/drives_internal.h"

namespace host::dosfs {

namespace {

void fill_record(FindRecord& rec, std::string_view name, uint8_t attr, const struct stat& st) {
  rec.attr = attr;
  pack_dos_time(st.st_mtime, rec.time, rec.date);
  // DOS sizes are 32-bit; larger files show the largest size the field holds.
  rec.size = (attr & kDirectory) ? 0 : st.st_size > INT32_MAX ? INT32_MAX : int32_t(st.st_size);
  const size_t n = std::min(name.size(), sizeof rec.name - 1);
  memcpy(rec.name, name.data(), n);
  rec.name[n] = 0;
  rec.id = FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

}  // namespace

int Drives::find_first(const char* pattern, uint16_t mask, FindRecord& rec) {
  if (!pattern) return -1;
  std::string_view s(pattern);
  size_t cut = s.find_last_of("\\/:");
  std::string dir(cut == std::string_view::npos ? std::string_view() : s.substr(0, cut + 1));
  std::string_view last = cut == std::string_view::npos ? s : s.substr(cut + 1);
  if (last.empty()) return -1;
  if (const int vd = volume_drive_of(pattern); vd >= 0) return volume_find_first(vd, dir, last, mask, rec);
  Path p;
  std::shared_ptr<const Listing> listing;
  bool gone = false;
  if (resolve(dir.c_str(), p) && p.exists) {
    listing = cache_.get(host_of(p));
  } else if (dir.empty() && !drives_[current_].cwd.empty()) {
    // The current directory, gone or turned into a link out: its dots alone.
    p = Path{};
    p.drive = current_;
    p.parts = drives_[current_].cwd;
    listing = std::make_shared<Listing>();
    gone = true;
  } else {
    return -1;
  }
  // A subdirectory that cannot be read, or is gone, still has "." and "..":
  // the way out. A root that cannot be read has nothing.
  if (!listing->readable && p.parts.empty()) return -1;
  int slot = rec.search >= 0 && rec.search < int(searches_.size()) ? rec.search : next_search_++ % int(searches_.size());
  Search& search = searches_[size_t(slot)];
  search = Search{};
  rec.search = slot;
  // Only the volume label was asked for, and these drives have none.
  if ((mask & ~(kReadOnly | kArchive)) == kLabel) return -1;
  search.dir = host_of(p);
  search.dir_fd.reset(common::os::open_directory_location(search.dir.c_str()));
  search.drive = p.drive;
  search.listing = listing;
  search.version = listing->version;
  search.dots_only = gone || !listing->readable;
  search.special = p.parts.empty() ? 2 : 0;  // no "." and ".." in a root
  memcpy(search.pattern, fcb_pattern(last).c, 11);
  search.mask = mask;
  search.active = true;
  return next_match(search, rec);
}

int Drives::find_next(FindRecord& rec) {
  if (rec.search < 0 || rec.search >= int(searches_.size())) return -1;
  Search& s = searches_[size_t(rec.search)];
  if (!s.active) return -1;
  if (s.drive >= 0 && drives_[s.drive].volume) {
    if (s.pos < s.on_volume.size()) {
      const int search = rec.search;
      rec = s.on_volume[s.pos++];
      rec.search = search;
      return 0;
    }
    s = Search{};
    return -1;
  }
  return next_match(s, rec);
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
  if (s.dots_only) {
    s = Search{};
    return -1;
  }
  std::shared_ptr<const Listing> listing = s.listing.lock();
  // A listing read again, or added to since: on from the name last given.
  if (!listing || listing->version != s.version) {
    if (!listing) listing = cache_.get(s.dir);
    s.listing = listing;
    s.version = listing->version;
    const auto es = listing->entries();
    s.pos = size_t(std::upper_bound(es.begin(), es.end(), s.last,
                                    [](const ShortName& n, const DirEntry& e) { return n < e.dos; }) -
                   es.begin());
  }
  const auto entries = listing->entries();
  while (s.pos < entries.size()) {
    const DirEntry& e = entries[s.pos++];
    std::string_view dos = e.dos.view();
    if (!fcb_match(pattern, dos)) continue;
    std::string host(listing->host(e));
    if (link_leaves_drive(s.drive, s.dir + "/" + host)) continue;
    struct stat st;
    int attr = attributes_of(s.dir, host, listing->fat, &st, s.dir_fd.get());
    // Hidden, system and directory entries only when asked for.
    if (attr < 0 || (attr & (kHidden | kSystem | kDirectory) & ~shown)) continue;
    fill_record(rec, dos, uint8_t(attr), st);
    s.last = e.dos;
    return 0;
  }
  s = Search{};
  return -1;
}

}  // namespace host::dosfs
