#include "host/dosfs/listing.h"

#include <dirent.h>
#include <malloc.h>
#include <strings.h>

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
constexpr size_t kBigListing = 10000;

}  // namespace

const DirEntry* Listing::find(std::string_view name) const {
  if (auto it = by_dos.find(dos_upper(name)); it != by_dos.end()) return &entries[it->second];
  std::string host = cp437_to_utf8(name);
  if (auto it = by_host.find(host); it != by_host.end()) return &entries[it->second];
  return case_variant(host);
}

// A plain pass: only names that are neither short nor exact host names get here,
// mostly new names being checked.
const DirEntry* Listing::case_variant(std::string_view host_name) const {
  const DirEntry* first = nullptr;
  for (const DirEntry& e : entries)
    if (e.host.size() == host_name.size() && strncasecmp(e.host.data(), host_name.data(), host_name.size()) == 0 &&
        (!first || e.host < first->host))
      first = &e;
  return first;
}

const DirEntry* Listing::find_host(std::string_view host_name) const {
  auto it = by_host.find(host_name);
  return it == by_host.end() ? nullptr : &entries[it->second];
}

bool Listing::has_case_variant(std::string_view host_name) const { return case_variant(host_name) != nullptr; }

std::shared_ptr<const Listing> ListingCache::get(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::make_shared<Listing>();
  std::shared_ptr<const Listing> before;
  if (auto it = cache_.find(dir); it != cache_.end()) {
    const Listing& l = *it->second;
    if (l.dev == st.st_dev && l.ino == st.st_ino) before = it->second;
    // A changed directory, or another one at the same path, is read anew; so is
    // one whose permissions changed (ctime), as it may have become unreadable.
    if (l.dev == st.st_dev && l.ino == st.st_ino && same_time(l.mtime, st.st_mtim) && same_time(l.ctime, st.st_ctim))
      return it->second;
  }
  auto listing = read(dir, st, before.get());
  const bool big = before && before->entries.size() >= kBigListing;
  if (cache_.size() >= kMaxCached) cache_.clear();
  cache_[dir] = listing;
  before.reset();
  // The old listing of a big directory is freed by now; give its memory back,
  // so that re-reading it again and again does not leave the heap at twice its size.
  if (big) malloc_trim(0);
  return listing;
}

std::shared_ptr<const Listing> ListingCache::read(const std::string& dir, const struct stat& st,
                                                  const Listing* before) {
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
  KeptName kept;
  if (before)
    kept = [before](const std::string& host) {
      const DirEntry* e = before->find_host(host);
      return e ? std::string_view(e->dos) : std::string_view();
    };
  std::vector<std::string> dos = short_names(names, program, kept);

  // Entries in short-name order.
  std::vector<uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return dos[a] < dos[b]; });
  l->entries.reserve(names.size());
  for (uint32_t i : order) l->entries.push_back({std::move(names[i]), std::move(dos[i])});
  l->by_dos.reserve(names.size());
  l->by_host.reserve(names.size());
  for (uint32_t i = 0; i < l->entries.size(); ++i) {
    const DirEntry& e = l->entries[i];
    l->by_dos.emplace(e.dos, i);
    l->by_host.emplace(e.host, i);
  }
  return l;
}

}  // namespace host::dosfs
