/*
 * Gives each test a scratch directory that the program under test sees as drive C:. A test usually
 * fills disk first and then calls start(), which builds drives; list, record, cwd and read_all go
 * through drives and so need start() before them. path, mode, set_xattr, host_names and bump_mtime
 * work on the host side directly. FakeStore can be passed to start() to watch stored attributes or
 * make storing them fail.
 */
#pragma once
// The drives over a scratch directory as drive C:, for the tests of host/dosfs/drives_*_test.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/common/temporary_files.h"
#include "host/dosfs/attribute_store.h"
#include "host/dosfs/drives.h"
#include "host/dosfs/listing.h"
#include "support/temp_dir.h"

namespace host::dosfs {

using kob::test::TempDir;

// Extended attributes kept in memory, failing on demand: a file system without them.
class FakeStore final : public AttributeStore {
 public:
  bool on_fat(const std::string&) override { return false; }
  // Returns -1 when nothing is stored, which differs from a stored 0.
  int read(const std::string& path, bool) override {
    auto it = bits.find(path);
    return it == bits.end() ? -1 : it->second;
  }
  bool write(const std::string& path, uint8_t b, bool) override {
    // A refused write leaves the earlier value in place.
    if (refuse) return false;
    bits[path] = b;
    return true;
  }
  bool erase(const std::string& path) override {
    bits.erase(path);
    return true;
  }
  std::map<std::string, int> bits;
  bool refuse = false;
};

class DrivesTest : public ::testing::Test {
 protected:
  // Settings are read at this moment, so program_file must be set before the call. Calling it
  // again replaces drives with a new object.
  void start(const std::string& relative_cwd = "", AttributeStore* store = nullptr) {
    Drives::Config c;
    c.roots['C'] = disk.path();
    c.cwd = disk.path() + (relative_cwd.empty() ? "" : "/" + relative_cwd);
    c.attributes = store;
    c.program_file = program_file;
    drives = std::make_unique<Drives>(c);
  }
  std::string path(const std::string& rel) const { return disk.path() + "/" + rel; }
  // The default mask 0x16 is 0x10 | 0x04 | 0x02: directories, system and hidden entries are listed
  // too. Any nonzero result ends the loop, so a failed search gives an empty list.
  std::vector<std::string> list(const char* pattern = "*.*", uint16_t mask = 0x16) {
    std::vector<std::string> names;
    FindRecord rec;
    for (int r = drives->find_first(pattern, mask, rec); r == 0; r = drives->find_next(rec)) names.push_back(rec.name);
    return names;
  }
  FindRecord record(const std::string& name) {
    FindRecord rec;
    EXPECT_EQ(drives->find_first(name.c_str(), 0x16, rec), 0) << name;
    return rec;
  }
  std::string cwd() {
    char buf[66] = {};
    EXPECT_EQ(drives->get_cwd(buf, sizeof buf), 0);
    return buf;
  }
  // A file that cannot be opened gives a marker text, so tests can compare it like content.
  // Reading stops at the first negative value.
  std::string read_all(const char* dos) {
    int h = drives->open(dos, StreamMode::ReadBinary);
    if (h < 0) return "<cannot open>";
    std::string s;
    for (int c; (c = drives->read_byte(h)) >= 0;) s += char(c);
    drives->close(h);
    return s;
  }
  void set_xattr(const std::string& rel, const std::string& value) {
    // A failed ASSERT leaves only this helper; the calling test goes on. The size is passed
    // explicitly because values may contain zero bytes.
    ASSERT_EQ(setxattr(path(rel).c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0);
  }
  mode_t mode(const std::string& rel) {
    struct stat st;
    stat(path(rel).c_str(), &st);
    return st.st_mode & 0777;
  }

  // Members are destroyed in reverse order, so drives goes before the directory it works on.
  TempDir disk;
  std::string program_file;
  std::unique_ptr<Drives> drives;
};

using Names = std::vector<std::string>;

// Every host name in a directory, hidden ones included.
inline Names host_names(const std::string& dir) {
  Names out;
  // A directory that cannot be opened gives an empty list.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order, so sorting makes the result comparable.
  std::sort(out.begin(), out.end());
  return out;
}

// A directory's change the listing cache cannot miss, however coarse the clock.
inline void bump_mtime(const std::string& dir, int step) {
  // Steps must differ between calls on one directory, or the modification time stays the same:
  // step 1 gives 1000001 seconds, step 2 gives 1000002.
  struct timespec t[2] = {{0, UTIME_OMIT}, {1000000 + step, 0}};
  utimensat(AT_FDCWD, dir.c_str(), t, 0);
}

}  // namespace host::dosfs
