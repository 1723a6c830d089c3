#pragma once
#include <spawn.h>

namespace host::common {

// What every helper process (a print command, the tone helper) is started
// with: signals as a fresh program has them, and a process group of its own,
// since the keys that stop or break the program on its terminal are not
// meant for it.
class HelperSpawnAttributes {
 public:
  HelperSpawnAttributes();
  ~HelperSpawnAttributes();
  HelperSpawnAttributes(const HelperSpawnAttributes&) = delete;
  HelperSpawnAttributes& operator=(const HelperSpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

// Nothing of the program's above standard error (its terminal, open streams)
// reaches the helper, where the C library can say so.
void close_the_rest(posix_spawn_file_actions_t& files);

}  // namespace host::common
