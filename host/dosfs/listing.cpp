#include "host/dosfs/listing.h"

#include <dirent.h>
#include <malloc.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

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

void Listing::Free::operator()(char* p) const { free(p); }

namespace {

// The entries follow the names, aligned as the 8-byte sort keys they are
// made from while the directory is read.
size_t aligned(size_t bytes) { return (bytes + 7) & ~size_t(7); }
size_t block_size(size_t names_capacity, size_t capacity) {
  return aligned(names_capacity) + capacity * (sizeof(DirEntry) + sizeof(uint32_t));
}

}  // namespace

void Listing::place(char* block, size_t names_capacity, uint32_t capacity) {
  block_.reset(block);
  names_ = block;
  entries_ = reinterpret_cast<DirEntry*>(block + aligned(names_capacity));
  host_order_ = reinterpret_cast<uint32_t*>(entries_ + capacity);
  names_capacity_ = names_capacity;
  capacity_ = capacity;
}

void Listing::adopt(char* pool, size_t pool_size, size_t n) {
  if (n == 0) {
    free(pool);
    return;
  }
  // A big pool is remapped, not copied: the names are never held twice.
  char* block = static_cast<char*>(realloc(pool, block_size(pool_size, n)));
  if (!block) {
    free(pool);
    throw std::bad_alloc();
  }
  place(block, pool_size, uint32_t(n));
  names_size_ = pool_size;
  size_ = uint32_t(n);
}

void Listing::make_room(size_t bytes) {
  const bool names_full = names_size_ + bytes > names_capacity_;
  if (!names_full && size_ < capacity_) return;
  const size_t names_capacity =
      names_full ? std::max({names_capacity_ * 2, names_size_ + bytes, size_t(256)}) : names_capacity_;
  const uint32_t capacity = size_ < capacity_ ? capacity_ : std::max<uint32_t>(capacity_ * 2, 16);
  char* block = static_cast<char*>(malloc(block_size(names_capacity, capacity)));
  if (!block) throw std::bad_alloc();
  const std::unique_ptr<char, Free> old = std::move(block_);
  const char* old_names = names_;
  const DirEntry* old_entries = entries_;
  const uint32_t* old_order = host_order_;
  place(block, names_capacity, capacity);
  if (old) {
    memcpy(names_, old_names, names_size_);
    memcpy(entries_, old_entries, size_ * sizeof(DirEntry));
    memcpy(host_order_, old_order, size_ * sizeof(uint32_t));
  }
}

const DirEntry* Listing::find_short(const ShortName& dos) const {
  const auto es = entries();
  const auto it =
      std::lower_bound(es.begin(), es.end(), dos, [](const DirEntry& e, const ShortName& k) { return e.dos < k; });
  return it != es.end() && it->dos == dos ? &*it : nullptr;
}

const DirEntry* Listing::find(std::string_view name) const {
  if (std::string up = dos_upper(name); !up.empty() && up.size() <= sizeof(ShortName::c))
    if (const DirEntry* e = find_short(ShortName::of(up))) return e;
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
  if (size_ < kFoldedFrom || case_asks_++ == 0) {
    const DirEntry* first = nullptr;
    for (const DirEntry& e : entries())
      if (alike(host(e)) && (!first || host(e) < host(*first))) first = &e;
    return first;
  }
  if (folded_.empty()) {
    size_t size = 16;
    while (size < size_t(size_) * 2) size <<= 1;
    folded_.assign(size, 0);
    for (const DirEntry& e : entries()) index_folded(e.host_at);
  }
  std::string_view first;
  const size_t mask = folded_.size() - 1;
  for (size_t at = folded_hash(host_name) & mask; folded_[at]; at = (at + 1) & mask)
    if (std::string_view h(names_ + folded_[at] - 1); alike(h) && (first.empty() || h < first)) first = h;
  return first.empty() ? nullptr : find_host(first);
}

void Listing::index_folded(uint32_t host_at) const {
  const size_t mask = folded_.size() - 1;
  size_t at = folded_hash(std::string_view(names_ + host_at)) & mask;
  while (folded_[at]) at = (at + 1) & mask;
  folded_[at] = host_at + 1;
}

bool Listing::plain(const DirEntry& e) const {
  const unsigned char type = uint8_t(names_[e.host_at + host(e).size() + 1]);
  return type == DT_REG || type == DT_DIR;
}

void Listing::add(std::string_view host_name, const ShortName& dos, unsigned char type) {
  const size_t size = host_name.size();  // at most 255, as every host name
  make_room(size + 3);
  char* record = names_ + names_size_;
  record[0] = char(uint8_t(size));
  memcpy(record + 1, host_name.data(), size);
  record[size + 1] = '\0';
  record[size + 2] = char(type);
  const uint32_t at = uint32_t(names_size_ + 1);
  names_size_ += size + 3;
  DirEntry* slot = std::lower_bound(entries_, entries_ + size_, dos,
                                    [](const DirEntry& e, const ShortName& k) { return e.dos < k; });
  const uint32_t pos = uint32_t(slot - entries_);
  // Files are mostly copied in the order they are listed in: each new one
  // then goes at the end, and nothing moves.
  if (pos != size_) {
    memmove(slot + 1, slot, (size_ - pos) * sizeof(DirEntry));
    for (uint32_t& i : std::span(host_order_, size_))
      if (i >= pos) ++i;
  }
  *slot = DirEntry{dos, at};
  uint32_t* order = std::lower_bound(host_order_, host_order_ + size_, host_name,
                                     [this](uint32_t i, std::string_view n) { return host(entries_[i]) < n; });
  memmove(order + 1, order, size_t(host_order_ + size_ - order) * sizeof(uint32_t));
  *order = pos;
  ++size_;
  if (!folded_.empty()) {
    if (size_t(size_) * 2 > folded_.size())
      folded_.clear();  // built again, bigger, when next asked
    else
      index_folded(at);
  }
  ++version;
}

const DirEntry* Listing::find_host(std::string_view host_name) const {
  const uint32_t* end = host_order_ + size_;
  const uint32_t* it = std::lower_bound(static_cast<const uint32_t*>(host_order_), end, host_name,
                                        [this](uint32_t i, std::string_view n) { return host(entries_[i]) < n; });
  return it != end && host(entries_[*it]) == host_name ? &entries_[*it] : nullptr;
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
    auto taken = [&l](const ShortName& name) { return l.find_short(name) != nullptr; };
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
  const bool big = listing->entries().size() >= kBigListing || (before && before->entries().size() >= kBigListing);
  if (cache_.size() >= kMaxCached) cache_.clear();
  cache_[dir] = Cached{listing, false, false};
  before.reset();
  // What reading a big directory needed for a while, and its old listing, are
  // freed by now; give that memory back, so that neither a first read nor
  // reading it again and again leaves the heap at twice its size.
  if (big) malloc_trim(0);
  return listing;
}

}  // namespace host::dosfs
