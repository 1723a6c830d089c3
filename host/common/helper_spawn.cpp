/*
 * Prepares the attributes and file actions that a caller hands to posix_spawn for a helper
 * process.
 */
#include "host/common/helper_spawn.h"

#include <signal.h>
#include <unistd.h>

namespace host::common {

HelperSpawnAttributes::HelperSpawnAttributes() {
  posix_spawnattr_init(&attr_);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr_, &none);
  posix_spawnattr_setsigdefault(&attr_, &all);
  posix_spawnattr_setpgroup(&attr_, 0);
  // The mask, default signals and group set above take effect only through these flags; group 0
  // makes the child leader of a new group.
  posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
}

HelperSpawnAttributes::~HelperSpawnAttributes() { posix_spawnattr_destroy(&attr_); }

void close_the_rest(posix_spawn_file_actions_t& files) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
#else
  (void)files;
#endif
}

}  // namespace host::common
