#include "host/interpreter/written_file_systems.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "host/common/os_calls.h"

namespace host::interpreter {

void WrittenFileSystems::note(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  for (const Noted& n : noted_)
    if (n.dev == st.st_dev) return;
  // A descriptor of its own: the file's is closed once it is written.
  common::UniqueFd own(fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (own.valid()) noted_.push_back(Noted{st.st_dev, std::move(own)});
}

void WrittenFileSystems::sync() {
  for (const Noted& n : noted_) common::os::sync_file_system(n.fd.get());
  noted_.clear();
}

}  // namespace host::interpreter
