// Reading a host directory into a listing: few allocations for any size, and
// the listing built in the block its names were read into.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "host/dosfs/attribute_store.h"
#include "host/dosfs/listing.h"
#include "host/dosfs/short_names.h"

namespace host::dosfs {
namespace {

// A short name's 12 bytes as two numbers that sort as the name does.
struct SortKey {
  uint64_t hi;
  uint32_t lo, index;
  bool operator<(const SortKey& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
};
static_assert(sizeof(SortKey) == sizeof(DirEntry), "each key is made where its entry will be");
static_assert(sizeof(ShortName) <= sizeof(SortKey), "each short name is made where its key will be");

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

// Sorts [first, last), fast also when it is nearly sorted either way round:
// some file systems list a directory newest first, which for names made in
// order is nearly the reverse of sorted, and introsort does badly on such
// runs. A sorted run at the start is kept, the rest sorted and merged into it.
template <class T, class Less>
void sort_adaptively(T* first, T* last, Less less) {
  const size_t n = size_t(last - first);
  size_t falling = 0;
  for (size_t i = 1; i < n; i += n / 16 + 1) falling += less(first[i], first[i - 1]);
  if (falling * 2 > std::min<size_t>(n, 16)) std::reverse(first, last);
  T* run = std::is_sorted_until(first, last, less);
  std::sort(run, last, less);
  std::inplace_merge(first, run, last, less);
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

// The names as read, each as its listing keeps it (size, name, NUL, type), in
// one malloc'd buffer: realloc grows a big one by remapping, not copying,
// and the buffer becomes the listing's block.
class NamePool {
 public:
  explicit NamePool(size_t reserve) : data_(static_cast<char*>(malloc(reserve))), capacity_(reserve) {
    if (!data_) throw std::bad_alloc();
  }
  NamePool(const NamePool&) = delete;
  NamePool& operator=(const NamePool&) = delete;
  ~NamePool() { free(data_); }

  // Where the name starts.
  uint32_t add(const char* name, size_t len, unsigned char type) {
    if (size_ + len + 3 > capacity_) grow(size_ + len + 3);
    char* record = data_ + size_;
    record[0] = char(uint8_t(len));
    memcpy(record + 1, name, len + 1);
    record[len + 2] = char(type);
    const auto at = uint32_t(size_ + 1);
    size_ += len + 3;
    return at;
  }
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  char* release() { return std::exchange(data_, nullptr); }

 private:
  void grow(size_t need) {
    const size_t capacity = std::max(capacity_ * 2, need);
    char* p = static_cast<char*>(realloc(data_, capacity));
    if (!p) throw std::bad_alloc();
    data_ = p;
    capacity_ = capacity;
  }
  char* data_;
  size_t size_ = 0, capacity_;
};

// Per name at pool + offsets[i], in byte order, the short name the same host
// name had in the listing before: both are in byte order, so one walk finds them.
std::vector<ShortName> kept_names(const Listing& before, const char* pool, const uint32_t* offsets, size_t n) {
  std::vector<ShortName> kept(n);
  const auto order = before.host_order();
  const auto entries = before.entries();
  size_t j = 0;
  for (size_t i = 0; i < n && j < order.size(); ++i) {
    const std::string_view name(pool + offsets[i]);
    int cmp = -1;
    while (j < order.size() && (cmp = before.host(entries[order[j]]).compare(name)) < 0) ++j;
    if (j < order.size() && cmp == 0) kept[i] = entries[order[j]].dos;
  }
  return kept;
}

struct CloseDir {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

// The names in one pool, one sort of offsets into it, short names in fixed
// buffers, one sort of compact keys; what the listing keeps is made in its
// own block, so that besides it a read needs only the keys of its sorts.
std::shared_ptr<Listing> ListingCache::read(const std::string& dir, const struct stat& st, const Listing* before) {
  ++reads_;
  auto l = std::make_shared<Listing>();
  l->dev = st.st_dev;
  l->ino = st.st_ino;
  l->mtime = st.st_mtim;
  l->ctime = st.st_ctim;
  const std::unique_ptr<DIR, CloseDir> d(opendir(dir.c_str()));
  if (!d) return l;  // unreadable: no entries
  l->readable = true;
  l->fat = store_.on_fat(dir);
  // A directory's size bounds its names on most file systems; what is reserved
  // and never written costs no memory.
  NamePool pool(size_t(std::clamp<off_t>(st.st_size, 4096, off_t(1) << 30)));
  // Each entry takes at least 8 bytes of a directory's size: reserved once,
  // the keys are never copied as they grow.
  std::vector<NameKey> order;
  order.reserve(size_t(std::clamp<off_t>(st.st_size / 8, 256, off_t(1) << 26)));
  while (dirent* e = readdir(d.get())) {
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    const size_t len = strlen(name);
    order.push_back(name_key(name, len, pool.add(name, len, e->d_type)));
  }
  const size_t n = order.size();
  {
    const char* names = pool.data();
    // Most names differ in their first 16 bytes, compared as two numbers; only
    // the rest of longer ones is compared as strings.
    auto before_in_bytes = [names](const NameKey& a, const NameKey& b) {
      if (a.hi != b.hi) return a.hi < b.hi;
      if (a.lo != b.lo) return a.lo < b.lo;
      return strcmp(names + a.at + kKeyBytes, names + b.at + kKeyBytes) < 0;  // both longer than the key
    };
    sort_adaptively(order.data(), order.data() + n, before_in_bytes);
    std::vector<uint32_t> offsets(n);
    for (size_t i = 0; i < n; ++i) offsets[i] = order[i].at;
    std::vector<NameKey>().swap(order);
    const size_t pool_size = pool.size();
    l->adopt(pool.release(), pool_size, n);
    if (n == 0) return l;
    // Till the end the host order holds where each name is, in byte order.
    std::copy(offsets.begin(), offsets.end(), l->host_order_);
  }
  const char* names = l->names_;
  uint32_t* host_order = l->host_order_;
  std::ptrdiff_t program = -1;
  if (is_program_dir(st)) {
    const uint32_t* it =
        std::lower_bound(host_order, host_order + n, program_.name,
                         [names](uint32_t a, const std::string& name) { return strcmp(names + a, name.c_str()) < 0; });
    if (it != host_order + n && program_.name == names + *it) program = it - host_order;
  }

  // The entries' room holds first the short names, then their sort keys, and
  // at last the entries.
  char* room = reinterpret_cast<char*>(l->entries_);
  auto* dos = reinterpret_cast<ShortName*>(room);
  std::uninitialized_default_construct_n(dos, n);
  {
    std::vector<ShortName> kept;
    if (before) kept = kept_names(*before, names, host_order, n);
    short_names(names, host_order, n, program, dos, kept.empty() ? nullptr : kept.data());
  }
  // A key is bigger than a name: made from the last on, each overwrites only
  // names already made into keys.
  auto* keys = reinterpret_cast<SortKey*>(room);
  for (size_t i = n; i-- > 0;) {
    ShortName s;
    memcpy(&s, room + i * sizeof(ShortName), sizeof s);
    new (keys + i) SortKey(key_of(s, uint32_t(i)));
  }
  sort_adaptively(keys, keys + n, std::less<SortKey>());
  // Each key becomes its entry in place; the i-th name in byte order is read
  // once, where its entry's index then goes.
  for (size_t j = 0; j < n; ++j) {
    SortKey k;
    memcpy(&k, room + j * sizeof(SortKey), sizeof k);
    new (l->entries_ + j) DirEntry{name_of(k), host_order[k.index]};
    host_order[k.index] = uint32_t(j);
  }
  return l;
}

}  // namespace host::dosfs
