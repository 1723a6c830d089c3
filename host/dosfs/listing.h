#pragma once
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/dosfs/short_names.h"

namespace host::dosfs {

class AttributeStore;

// One entry: its host name (any bytes), kept in its listing's name pool, and
// its short name (code page 437).
struct DirEntry {
  uint32_t host_at = 0;
  uint8_t host_size = 0;  // host names have at most 255 bytes
  ShortName dos;
};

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

// One host directory as DOS sees it: its entries sorted by short name.
struct Listing {
  Listing() = default;
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  static long live() { return LiveCount::count(); }
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{}, ctime{};
  bool fat = false;
  bool readable = false;
  std::vector<DirEntry> entries;
  std::string names;                // the host names, each ended by a NUL
  std::vector<uint32_t> host_order;  // entries in host-name byte order

  std::string_view host(const DirEntry& e) const { return {names.data() + e.host_at, e.host_size}; }
  // A DOS name, matched against the short names without regard to case, then
  // against the host names (the exact name, then the first in byte order that
  // differs only in case).
  const DirEntry* find(std::string_view name) const;
  const DirEntry* find_host(std::string_view host_name) const;
  // Whether a host name differs from another entry's only in case.
  bool has_case_variant(std::string_view host_name) const;

 private:
  const DirEntry* case_variant(std::string_view host_name) const;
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
  std::shared_ptr<const Listing> get(const std::string& dir);
  // The directory changed through the program: read it anew at the next get,
  // its files keeping their short names.
  void forget(const std::string& dir);
  // Directories read from the host so far.
  size_t reads() const { return reads_; }
  // The short name of an entry of dir when it follows from the name alone (a
  // name that is its own, the program's file), so no listing is read; else empty.
  ShortName short_name_without_listing(const std::string& dir, std::string_view host_name) const;

 private:
  std::shared_ptr<const Listing> read(const std::string& dir, const struct stat& st, const Listing* before);
  bool is_program_dir(const struct stat& dir) const;
  const ProgramFile& program_;
  AttributeStore& store_;
  struct Cached {
    std::shared_ptr<const Listing> listing;
    bool stale = false;  // forgotten: kept only for its short names
  };
  std::unordered_map<std::string, Cached> cache_;
  size_t reads_ = 0;
};

}  // namespace host::dosfs
