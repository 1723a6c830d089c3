#pragma once
#include <sys/types.h>

#include <vector>

#include "host/common/unique_fd.h"

namespace host::interpreter {

// The file systems a run of commands wrote new files on. A new file is not
// synced by itself: the run ends with one sync of each file system instead,
// which costs the same for one file as for twenty thousand.
class WrittenFileSystems {
 public:
  WrittenFileSystems() = default;
  WrittenFileSystems(const WrittenFileSystems&) = delete;
  WrittenFileSystems& operator=(const WrittenFileSystems&) = delete;
  ~WrittenFileSystems() { sync(); }
  // The file system the open file fd lies on was written.
  void note(int fd);
  // Syncs each file system noted, once, and forgets them.
  void sync();

 private:
  struct Noted {
    dev_t dev;
    common::UniqueFd fd;
  };
  std::vector<Noted> noted_;
};

}  // namespace host::interpreter
