#pragma once
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/dosfs/short_names.h"

namespace host::dosfs {

class AttributeStore;

// One entry: its short name (code page 437) and where its host name (any
// bytes) is in its listing's name pool. In the pool each name is preceded by
// its size in a byte (host names have at most 255), ended by a NUL and
// followed by the entry's type as the directory read gave it (DT_...).
struct DirEntry {
  ShortName dos;
  uint32_t host_at = 0;
};
static_assert(sizeof(DirEntry) == 16, "a million entries take 16 MB");

// Counts what is alive of the type that holds one, so that memory kept by
// mistake shows as a number.
class LiveCount {
 public:
  LiveCount() { ++count_; }
  LiveCount(const LiveCount&) { ++count_; }
  LiveCount& operator=(const LiveCount&) = default;
  ~LiveCount() { --count_; }
  static long count() { return count_; }

 private:
  static inline std::atomic<long> count_{0};
};

// One host directory as DOS sees it: its entries sorted by short name. Its
// memory is one block: the name pool, the entries, their host-name order.
class Listing {
 public:
  Listing() = default;
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  static long live() { return LiveCount::count(); }
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{}, ctime{};
  bool fat = false;
  bool readable = false;
  uint32_t version = 0;  // changed each time an entry is added in place

  std::span<const DirEntry> entries() const { return {entries_, size_}; }
  // Indexes of entries, in host-name byte order.
  std::span<const uint32_t> host_order() const { return {host_order_, size_}; }
  std::string_view host(const DirEntry& e) const { return {names_ + e.host_at, uint8_t(names_[e.host_at - 1])}; }
  // Whether the entry was known to be no link when read (a file or a directory).
  bool plain(const DirEntry& e) const;
  // A DOS name, matched against the short names without regard to case, then
  // against the host names (the exact name, then the first in byte order that
  // differs only in case).
  const DirEntry* find(std::string_view name) const;
  const DirEntry* find_host(std::string_view host_name) const;
  // The entry whose short name is dos, if any.
  const DirEntry* find_short(const ShortName& dos) const;
  // Whether a host name differs from another entry's only in case.
  bool has_case_variant(std::string_view host_name) const;
  // A new entry, put where its names sort. The block grows by doubling.
  void add(std::string_view host_name, const ShortName& dos, unsigned char type);

 private:
  friend class ListingCache;  // builds the block in place as it reads
  struct Free {
    void operator()(char* p) const;
  };
  // The pool of a directory just read (malloc'd, pool_size bytes) becomes the
  // block, grown to hold n entries; their space is left to be filled.
  void adopt(char* pool, size_t pool_size, size_t n);
  // Room for one more entry whose pool record takes bytes.
  void make_room(size_t bytes);
  // Takes block as the listing's, laid out for these capacities.
  void place(char* block, size_t names_capacity, uint32_t capacity);
  const DirEntry* case_variant(std::string_view host_name) const;
  void index_folded(uint32_t host_at) const;

  std::unique_ptr<char, Free> block_;
  char* names_ = nullptr;
  DirEntry* entries_ = nullptr;
  uint32_t* host_order_ = nullptr;
  uint32_t size_ = 0, capacity_ = 0;
  size_t names_size_ = 0, names_capacity_ = 0;
  // Host names by their ASCII case folded, for a big listing once asked: an
  // open table of name offsets plus one, built on the first such question.
  // Apart from the block: most listings never need it.
  mutable std::vector<uint32_t> folded_;
  mutable uint32_t case_asks_ = 0;
  LiveCount alive;
};

// Identifies the program's own file, which lists as KOB.EXE.
struct ProgramFile {
  bool set = false;
  dev_t dir_dev = 0, dev = 0;
  ino_t dir_ino = 0, ino = 0;
  std::string name;
};

// Directory listings, kept until the directory changes; a directory read
// again keeps the short names its files had.
class ListingCache {
 public:
  ListingCache(const ProgramFile& program, AttributeStore& store) : program_(program), store_(store) {}
  // The listing of a host directory; an empty one when it cannot be read.
  // now, when given, gets the directory's status as looked at (st_mode 0:
  // no directory).
  std::shared_ptr<const Listing> get(const std::string& dir, struct stat* now = nullptr);
  // The directory changed through the program: read it anew at the next get,
  // its files keeping their short names.
  void forget(const std::string& dir);
  // The program is about to put a file in dir, whose status is now, and will
  // say so (created): forgotten till then. A listing that was up to date
  // stays so then.
  void writing(const std::string& dir, const struct stat& now);
  // The program put the file host_name in dir, new or in place of another:
  // the listing follows without reading the directory, the new name getting
  // the short name a read would give it. Another program's change meanwhile
  // shows as a changed directory, which is read again.
  void created(const std::string& dir, std::string_view host_name);
  // Directories read from the host so far.
  size_t reads() const { return reads_; }
  // The short name of an entry of dir when it follows from the name alone (a
  // name that is its own, the program's file), so no listing is read; else empty.
  ShortName short_name_without_listing(const std::string& dir, std::string_view host_name) const;

 private:
  std::shared_ptr<Listing> read(const std::string& dir, const struct stat& st, const Listing* before);
  bool is_program_dir(const struct stat& dir) const;
  const ProgramFile& program_;
  AttributeStore& store_;
  struct Cached {
    std::shared_ptr<Listing> listing;
    bool stale = false;    // forgotten: kept only for its short names
    bool writing = false;  // stale only for a write of the program's own
  };
  std::unordered_map<std::string, Cached> cache_;
  size_t reads_ = 0;
};

}  // namespace host::dosfs
