#include "host/interpreter/copy_run.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "host/common/os_calls.h"

namespace host::interpreter {

void CopyRun::note(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  for (const Noted& n : noted_)
    if (n.dev == st.st_dev) return;
  // A descriptor of its own: the file's is closed once it is written.
  common::UniqueFd own(fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (own.valid()) noted_.push_back(Noted{st.st_dev, std::move(own)});
}

void CopyRun::sync() {
  for (const Noted& n : noted_) common::os::sync_file_system(n.fd.get());
  noted_.clear();
  mask_read_ = false;
}

mode_t CopyRun::creation_mask() {
  if (!mask_read_) mask_ = common::os::creation_mask();
  mask_read_ = true;
  return mask_;
}

}  // namespace host::interpreter
