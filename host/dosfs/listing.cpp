#include "host/dosfs/listing.h"

#include <dirent.h>
#include <malloc.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

#include "host/dosfs/attribute_store.h"
#include "host/dosfs/code_page.h"
#include "host/dosfs/short_names.h"

namespace host::dosfs {
namespace {

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

constexpr size_t kMaxCached = 64;
constexpr size_t kBigListing = 10000;
constexpr size_t kFoldedFrom = 64;  // fewer entries are looked through

uint64_t folded_hash(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) {
    const uint8_t b = uint8_t(c >= 'A' && c <= 'Z' ? c + 32 : c);
    h = (h ^ b) * 0x100000001b3ull;
  }
  return h ^ (h >> 29);
}

}  // namespace

const DirEntry* Listing::find(std::string_view name) const {
  if (std::string up = dos_upper(name); !up.empty() && up.size() <= sizeof(ShortName::c)) {
    ShortName key = ShortName::of(up);
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const DirEntry& e, const ShortName& k) { return e.dos < k; });
    if (it != entries.end() && it->dos == key) return &*it;
  }
  std::string host_name = cp437_to_utf8(name);
  if (const DirEntry* e = find_host(host_name)) return e;
  return case_variant(host_name);
}

// Only names that are neither short nor exact host names get here, mostly
// new names being checked: a big listing answers from its folded table.
const DirEntry* Listing::case_variant(std::string_view host_name) const {
  auto alike = [&](std::string_view h) {
    return h.size() == host_name.size() && strncasecmp(h.data(), host_name.data(), host_name.size()) == 0;
  };
  // The first question is answered by a pass; a table pays only for more.
  if (entries.size() < kFoldedFrom || case_asks_++ == 0) {
    const DirEntry* first = nullptr;
    for (const DirEntry& e : entries)
      if (alike(host(e)) && (!first || host(e) < host(*first))) first = &e;
    return first;
  }
  if (folded_.empty()) {
    size_t size = 16;
    while (size < entries.size() * 2) size <<= 1;
    folded_.assign(size, 0);
    for (const DirEntry& e : entries) index_folded(e.host_at);
  }
  std::string_view first;
  const size_t mask = folded_.size() - 1;
  for (size_t at = folded_hash(host_name) & mask; folded_[at]; at = (at + 1) & mask)
    if (std::string_view h(names.data() + folded_[at] - 1); alike(h) && (first.empty() || h < first)) first = h;
  return first.empty() ? nullptr : find_host(first);
}

void Listing::index_folded(uint32_t host_at) const {
  const size_t mask = folded_.size() - 1;
  size_t at = folded_hash(std::string_view(names.data() + host_at)) & mask;
  while (folded_[at]) at = (at + 1) & mask;
  folded_[at] = host_at + 1;
}

bool Listing::plain(const DirEntry& e) const {
  const unsigned char type = uint8_t(names[e.host_at + e.host_size + 1]);
  return type == DT_REG || type == DT_DIR;
}

void Listing::add(std::string_view host_name, const ShortName& dos, unsigned char type) {
  const uint32_t at = uint32_t(names.size());
  names.append(host_name);
  names += '\0';
  names += char(type);
  const auto place = std::lower_bound(entries.begin(), entries.end(), dos,
                                      [](const DirEntry& e, const ShortName& k) { return e.dos < k; });
  const uint32_t pos = uint32_t(place - entries.begin());
  // Files are mostly copied in the order they are listed in: each new one
  // then goes at the end, and nothing moves.
  const bool last = pos == entries.size();
  entries.insert(place, DirEntry{at, uint8_t(host_name.size()), dos});
  if (!last)
    for (uint32_t& i : host_order)
      if (i >= pos) ++i;
  host_order.insert(std::lower_bound(host_order.begin(), host_order.end(), host_name,
                                     [this](uint32_t i, std::string_view n) { return host(entries[i]) < n; }),
                    pos);
  if (!folded_.empty()) {
    if (entries.size() * 2 > folded_.size())
      folded_.clear();  // built again, bigger, when next asked
    else
      index_folded(at);
  }
  ++version;
}

const DirEntry* Listing::find_host(std::string_view host_name) const {
  auto it = std::lower_bound(host_order.begin(), host_order.end(), host_name,
                             [this](uint32_t i, std::string_view n) { return host(entries[i]) < n; });
  return it != host_order.end() && host(entries[*it]) == host_name ? &entries[*it] : nullptr;
}

bool Listing::has_case_variant(std::string_view host_name) const { return case_variant(host_name) != nullptr; }

bool ListingCache::is_program_dir(const struct stat& dir) const {
  return program_.set && program_.name == "kob" && program_.dir_dev == dir.st_dev && program_.dir_ino == dir.st_ino;
}

ShortName ListingCache::short_name_without_listing(const std::string& dir, std::string_view host_name) const {
  if (ShortName own = own_short_name(host_name); own.c[0]) return own;
  // The program's file is KOB.EXE unless an entry is literally named so.
  struct stat st, literal;
  if (host_name != program_.name || stat(dir.c_str(), &st) != 0 || !is_program_dir(st)) return {};
  std::string kob_exe = (dir == "/" ? std::string() : dir) + "/KOB.EXE";
  return lstat(kob_exe.c_str(), &literal) != 0 ? ShortName::of("KOB.EXE") : ShortName{};
}

void ListingCache::forget(const std::string& dir) {
  if (auto it = cache_.find(dir); it != cache_.end()) {
    it->second.stale = true;
    it->second.writing = false;
  }
}

namespace {

bool current(const Listing& l, const struct stat& st) {
  return l.dev == st.st_dev && l.ino == st.st_ino && same_time(l.mtime, st.st_mtim) && same_time(l.ctime, st.st_ctim);
}

}  // namespace

void ListingCache::writing(const std::string& dir, const struct stat& now) {
  auto it = cache_.find(dir);
  if (it == cache_.end()) return;
  it->second.writing = !it->second.stale && current(*it->second.listing, now);
  it->second.stale = true;
}

void ListingCache::created(const std::string& dir, std::string_view host_name) {
  auto it = cache_.find(dir);
  if (it == cache_.end() || !it->second.writing) return;
  it->second.writing = false;
  // A listing someone still reads is not changed under them.
  Listing& l = *it->second.listing;
  struct stat st;
  if (it->second.listing.use_count() > 1 || stat(dir.c_str(), &st) != 0 || l.dev != st.st_dev || l.ino != st.st_ino)
    return;
  if (!l.find_host(host_name)) {
    if (is_program_dir(st) && host_name == program_.name) return;
    auto taken = [&l](const ShortName& name) {
      auto e = std::lower_bound(l.entries.begin(), l.entries.end(), name,
                                [](const DirEntry& d, const ShortName& k) { return d.dos < k; });
      return e != l.entries.end() && e->dos == name;
    };
    const ShortName dos = short_name_among(host_name, taken);
    if (!dos.c[0]) return;
    l.add(host_name, dos, DT_REG);  // a file renamed into place
  }
  l.mtime = st.st_mtim;
  l.ctime = st.st_ctim;
  it->second.stale = false;
}

std::shared_ptr<const Listing> ListingCache::get(const std::string& dir, struct stat* now) {
  struct stat local;
  struct stat& st = now ? *now : local;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    st.st_mode = 0;
    return std::make_shared<Listing>();
  }
  std::shared_ptr<Listing> before;
  if (auto it = cache_.find(dir); it != cache_.end()) {
    const Listing& l = *it->second.listing;
    if (l.dev == st.st_dev && l.ino == st.st_ino) before = it->second.listing;
    // A changed directory, or another one at the same path, is read anew; so is
    // one whose permissions changed (ctime), as it may have become unreadable.
    if (before && !it->second.stale && same_time(l.mtime, st.st_mtim) && same_time(l.ctime, st.st_ctim))
      return before;
  }
  auto listing = read(dir, st, before.get());
  const bool big = listing->entries.size() >= kBigListing || (before && before->entries.size() >= kBigListing);
  if (cache_.size() >= kMaxCached) cache_.clear();
  cache_[dir] = Cached{listing, false, false};
  before.reset();
  // What reading a big directory needed for a while, and its old listing, are
  // freed by now; give that memory back, so that neither a first read nor
  // reading it again and again leaves the heap at twice its size.
  if (big) malloc_trim(0);
  return listing;
}

namespace {

// A short name's 12 bytes as two numbers that sort as the name does.
struct SortKey {
  uint64_t hi;
  uint32_t lo, index;
  bool operator<(const SortKey& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
};

SortKey key_of(const ShortName& s, uint32_t index) {
  uint64_t hi;
  uint32_t lo;
  memcpy(&hi, s.c, 8);
  memcpy(&lo, s.c + 8, 4);
  return {__builtin_bswap64(hi), __builtin_bswap32(lo), index};
}

ShortName name_of(const SortKey& k) {
  ShortName s;
  uint64_t hi = __builtin_bswap64(k.hi);
  uint32_t lo = __builtin_bswap32(k.lo);
  memcpy(s.c, &hi, 8);
  memcpy(s.c + 8, &lo, 4);
  return s;
}

// Sorts v, fast also when it is nearly sorted either way round: some file
// systems list a directory newest first, which for names made in order is
// nearly the reverse of sorted, and introsort does badly on such runs. A
// sorted run at the start is kept, the rest sorted and merged into it.
template <class T, class Less>
void sort_adaptively(std::vector<T>& v, Less less) {
  const size_t n = v.size();
  size_t falling = 0;
  for (size_t i = 1; i < n; i += n / 16 + 1) falling += less(v[i], v[i - 1]);
  if (falling * 2 > std::min<size_t>(n, 16)) std::reverse(v.begin(), v.end());
  const auto run = std::is_sorted_until(v.begin(), v.end(), less);
  std::sort(run, v.end(), less);
  std::inplace_merge(v.begin(), run, v.end(), less);
}

// A host name's first 16 bytes as two numbers that sort as the bytes do
// (zeros past its end, as a string's end sorts first), and where it is.
constexpr size_t kKeyBytes = 16;
struct NameKey {
  uint64_t hi, lo;
  uint32_t at;
};

NameKey name_key(const char* name, size_t len, uint32_t at) {
  unsigned char b[kKeyBytes] = {};
  memcpy(b, name, std::min(len, kKeyBytes));
  uint64_t hi, lo;
  memcpy(&hi, b, 8);
  memcpy(&lo, b + 8, 8);
  return {__builtin_bswap64(hi), __builtin_bswap64(lo), at};
}

// Per name at pool + offsets[i], in byte order, the short name the same host
// name had in the listing before: both are in byte order, so one walk finds them.
std::vector<ShortName> kept_names(const Listing& before, const char* pool, const std::vector<uint32_t>& offsets) {
  std::vector<ShortName> kept(offsets.size());
  size_t j = 0;
  for (size_t i = 0; i < offsets.size() && j < before.host_order.size(); ++i) {
    const std::string_view name(pool + offsets[i]);
    int order = -1;
    while (j < before.host_order.size() &&
           (order = before.host(before.entries[before.host_order[j]]).compare(name)) < 0)
      ++j;
    if (j < before.host_order.size() && order == 0) kept[i] = before.entries[before.host_order[j]].dos;
  }
  return kept;
}

}  // namespace

// Few allocations for any size: the names in one pool, one sort of offsets
// into it, short names in fixed buffers, one sort of compact keys.
std::shared_ptr<Listing> ListingCache::read(const std::string& dir, const struct stat& st, const Listing* before) {
  ++reads_;
  auto l = std::make_shared<Listing>();
  l->dev = st.st_dev;
  l->ino = st.st_ino;
  l->mtime = st.st_mtim;
  l->ctime = st.st_ctim;
  DIR* d = opendir(dir.c_str());
  if (!d) return l;  // unreadable: no entries
  l->readable = true;
  l->fat = store_.on_fat(dir);
  std::string& names = l->names;
  // A directory's size bounds its names on most file systems; what is reserved
  // and never written costs no memory.
  names.reserve(size_t(std::clamp<off_t>(st.st_size, 4096, off_t(1) << 30)));
  // Each entry takes at least 8 bytes of a directory's size: reserved once,
  // the keys are never copied as they grow.
  std::vector<NameKey> order;
  order.reserve(size_t(std::clamp<off_t>(st.st_size / 8, 256, off_t(1) << 26)));
  while (dirent* e = readdir(d)) {
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    const size_t len = strlen(name);
    order.push_back(name_key(name, len, uint32_t(names.size())));
    names.append(name, len);
    names += '\0';
    names += char(e->d_type);
  }
  closedir(d);
  const char* pool = names.data();
  // Most names differ in their first 16 bytes, compared as two numbers; only
  // the rest of longer ones is compared as strings.
  auto before_in_bytes = [pool](const NameKey& a, const NameKey& b) {
    if (a.hi != b.hi) return a.hi < b.hi;
    if (a.lo != b.lo) return a.lo < b.lo;
    return strcmp(pool + a.at + kKeyBytes, pool + b.at + kKeyBytes) < 0;  // both longer than the key
  };
  sort_adaptively(order, before_in_bytes);
  const size_t n = order.size();
  std::vector<uint32_t> offsets(n);
  for (size_t i = 0; i < n; ++i) offsets[i] = order[i].at;
  std::vector<NameKey>().swap(order);

  std::ptrdiff_t program = -1;
  if (is_program_dir(st)) {
    auto it = std::lower_bound(offsets.begin(), offsets.end(), program_.name,
                               [pool](uint32_t a, const std::string& name) { return strcmp(pool + a, name.c_str()) < 0; });
    if (it != offsets.end() && program_.name == pool + *it) program = it - offsets.begin();
  }
  std::vector<SortKey> keys;
  {
    std::vector<ShortName> kept;
    if (before) kept = kept_names(*before, pool, offsets);
    std::vector<ShortName> dos(n);
    short_names(pool, offsets.data(), n, program, dos.data(), kept.empty() ? nullptr : kept.data());
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i) keys.push_back(key_of(dos[i], uint32_t(i)));
  }
  sort_adaptively(keys, std::less<SortKey>());

  l->entries.resize(n);
  l->host_order.resize(n);
  for (size_t j = 0; j < n; ++j) {
    uint32_t i = keys[j].index;
    DirEntry& e = l->entries[j];
    e.host_at = offsets[i];
    e.host_size = uint8_t(strlen(pool + offsets[i]));
    e.dos = name_of(keys[j]);
    l->host_order[i] = uint32_t(j);
  }
  return l;
}

}  // namespace host::dosfs
