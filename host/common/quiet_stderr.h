#pragma once
#include "host/common/unique_fd.h"

namespace host::common {

// The libraries under SDL (the sound servers' clients, ALSA, the display
// protocols) report what they miss on standard error, which is the user's
// terminal: while one of these lives, standard error goes to /dev/null when
// it is a terminal. Only around library calls: the program's own messages
// come after, from what the call returned.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  UniqueFd saved_;  // the standard error to put back
};

}  // namespace host::common
