/*
 * Sends standard error to /dev/null while the object lives, but only if it is a terminal. A
 * duplicate in saved_ restores it, and flushing before each switch keeps buffered text on its own
 * side.
 */
#include "host/common/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace host::common {

QuietStderr::QuietStderr() {
  if (!isatty(STDERR_FILENO)) return;
  const UniqueFd null_fd(open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!null_fd.valid()) return;
  fflush(stderr);
  saved_.reset(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0));
  if (saved_.valid()) dup2(null_fd.get(), STDERR_FILENO);
}

QuietStderr::~QuietStderr() {
  if (!saved_.valid()) return;
  fflush(stderr);
  dup2(saved_.get(), STDERR_FILENO);
}

}  // namespace host::common
