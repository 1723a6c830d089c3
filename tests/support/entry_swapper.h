#pragma once
#include <sys/types.h>

#include <string>

namespace kob::test {

// Another program on the machine, racing the one under test: a child process
// that exchanges two directory entries as fast as it can, until destroyed.
class EntrySwapper {
 public:
  EntrySwapper(const std::string& a, const std::string& b);
  ~EntrySwapper();
  EntrySwapper(const EntrySwapper&) = delete;
  EntrySwapper& operator=(const EntrySwapper&) = delete;
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

}  // namespace kob::test
