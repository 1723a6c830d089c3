#include "host/dosfs/listing.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "host/dosfs/attribute_store.h"
#include "host/dosfs/code_page.h"
#include "host/dosfs/short_names.h"

namespace host::dosfs {
namespace {

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

constexpr size_t kMaxCached = 64;

}  // namespace

const DirEntry* Listing::find(std::string_view name) const {
  if (auto it = by_dos.find(dos_upper(name)); it != by_dos.end()) return &entries[it->second];
  std::string host = cp437_to_utf8(name);
  if (auto it = by_host.find(host); it != by_host.end()) return &entries[it->second];
  if (auto it = by_folded_host.find(ascii_lower(host)); it != by_folded_host.end()) return &entries[it->second];
  return nullptr;
}

const DirEntry* Listing::find_host(std::string_view host_name) const {
  auto it = by_host.find(std::string(host_name));
  return it == by_host.end() ? nullptr : &entries[it->second];
}

bool Listing::has_case_variant(std::string_view host_name) const {
  return by_folded_host.count(ascii_lower(host_name)) != 0;
}

std::shared_ptr<const Listing> ListingCache::get(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::make_shared<Listing>();
  if (auto it = cache_.find(dir); it != cache_.end()) {
    const Listing& l = *it->second;
    // A changed directory, or another one at the same path, is read anew; so is
    // one whose permissions changed (ctime), as it may have become unreadable.
    if (l.dev == st.st_dev && l.ino == st.st_ino && same_time(l.mtime, st.st_mtim) && same_time(l.ctime, st.st_ctim))
      return it->second;
  }
  auto listing = read(dir, st);
  if (cache_.size() >= kMaxCached) cache_.clear();
  cache_[dir] = listing;
  return listing;
}

std::shared_ptr<const Listing> ListingCache::read(const std::string& dir, const struct stat& st) {
  auto l = std::make_shared<Listing>();
  l->dev = st.st_dev;
  l->ino = st.st_ino;
  l->mtime = st.st_mtim;
  l->ctime = st.st_ctim;
  DIR* d = opendir(dir.c_str());
  if (!d) return l;  // unreadable: no entries
  l->readable = true;
  l->fat = store_.on_fat(dir);
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    names.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());

  std::ptrdiff_t program = -1;
  if (program_.set && program_.name == "kob" && program_.dir_dev == st.st_dev && program_.dir_ino == st.st_ino) {
    auto it = std::lower_bound(names.begin(), names.end(), program_.name);
    if (it != names.end() && *it == program_.name) program = it - names.begin();
  }
  std::vector<std::string> dos = short_names(names, program);

  // Entries in short-name order; host-name indexes keep byte order, so the
  // first of several case variants is the one a folded name finds.
  std::vector<uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return dos[a] < dos[b]; });
  std::vector<uint32_t> position(names.size());
  l->entries.reserve(names.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    position[order[i]] = i;
    l->entries.push_back({std::move(names[order[i]]), std::move(dos[order[i]])});
  }
  l->by_dos.reserve(names.size());
  l->by_host.reserve(names.size());
  l->by_folded_host.reserve(names.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    const DirEntry& e = l->entries[i];
    l->by_dos.emplace(e.dos, i);
    l->by_host.emplace(e.host, i);
  }
  for (uint32_t h = 0; h < position.size(); ++h) {
    const DirEntry& e = l->entries[position[h]];
    l->by_folded_host.emplace(ascii_lower(e.host), position[h]);
  }
  return l;
}

}  // namespace host::dosfs
