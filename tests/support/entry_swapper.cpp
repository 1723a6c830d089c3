/*
 * Forks a child that swaps two directory entries in an endless loop, then kills and reaps it on
 * destruction.
 */
#include "support/entry_swapper.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/common/os_calls.h"

namespace kob::test {

EntrySwapper::EntrySwapper(const std::string& a, const std::string& b) {
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ != 0) return;
  // It ends with whatever started it, however that ends.
  host::common::os::end_with_parent(SIGKILL);
  // If the parent died before the call above, no signal would follow, so its id is compared.
  if (getppid() != parent) _exit(1);
  for (;;)
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) _exit(1);
}

EntrySwapper::~EntrySwapper() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace kob::test
