#pragma once
#include <sys/types.h>

#include <vector>

#include "host/common/unique_fd.h"

namespace host::interpreter {

// What the copies of one run of commands (a command line, a batch file)
// share. The file systems they wrote new files on: a new file is not synced
// by itself, the run ends with one sync of each file system instead, which
// costs the same for one file as for twenty thousand. And the file creation
// mask, read once: only this process could change it, and it does not.
class CopyRun {
 public:
  CopyRun() = default;
  CopyRun(const CopyRun&) = delete;
  CopyRun& operator=(const CopyRun&) = delete;
  ~CopyRun() { sync(); }
  // The file system the open file fd lies on was written.
  void note(int fd);
  // Syncs each file system noted, once, and forgets them; the run is over.
  void sync();
  mode_t creation_mask();

 private:
  struct Noted {
    dev_t dev;
    common::UniqueFd fd;
  };
  std::vector<Noted> noted_;
  mode_t mask_ = 0;
  bool mask_read_ = false;
};

}  // namespace host::interpreter
