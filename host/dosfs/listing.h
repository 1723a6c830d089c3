#pragma once
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::dosfs {

class AttributeStore;

struct DirEntry {
  std::string host;  // the host name, any bytes
  std::string dos;   // its short name, code page 437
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
  static long live() { return LiveCount::count(); }
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{}, ctime{};
  bool fat = false;
  bool readable = false;
  std::vector<DirEntry> entries;

  // A DOS name, matched against the short names without regard to case, then
  // against the host names (the exact name, then the first in byte order that
  // differs only in case).
  const DirEntry* find(std::string_view name) const;
  const DirEntry* find_host(std::string_view host_name) const;
  // Whether a host name differs from another entry's only in case.
  bool has_case_variant(std::string_view host_name) const;

  const DirEntry* case_variant(std::string_view host_name) const;
  // Keys view the entries' own strings.
  std::unordered_map<std::string_view, uint32_t> by_dos, by_host;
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
  void forget(const std::string& dir) { cache_.erase(dir); }

 private:
  std::shared_ptr<const Listing> read(const std::string& dir, const struct stat& st, const Listing* before);
  const ProgramFile& program_;
  AttributeStore& store_;
  std::unordered_map<std::string, std::shared_ptr<const Listing>> cache_;
};


}  // namespace host::dosfs
