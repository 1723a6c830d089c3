/*
 * Repeats write until all bytes are taken or an error stops it.
 */
#include "host/common/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host::common {

size_t write_all(int fd, const char* data, size_t size) noexcept {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n == 0) {
      errno = ENOSPC;
      return done;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return done;
    // The timeout of -1 waits without limit; after an interrupted poll the loop tries the write
    // again.
    pollfd pfd{fd, POLLOUT, 0};
    if (poll(&pfd, 1, -1) < 0 && errno != EINTR) return done;
  }
  return done;
}

}  // namespace host::common
