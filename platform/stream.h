#pragma once

namespace kob {

// An open DOS stream; the end-of-file flag is set by the read that finds no byte.
struct Stream {
  int handle = -1;
  bool eof = false;
  bool text = false;
  bool in_use = false;
};

}  // namespace kob
