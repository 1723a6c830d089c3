#pragma once
// The desktop's Trash (the freedesktop.org layout): what DELETE does with a
// file when the user asked for it, so that a file deleted by mistake can be
// brought back by any desktop's file manager.
#include <sys/stat.h>

#include <string>

#include "host/api/settings.h"

namespace host::dosfs {

struct TrashConfig {
  bool on = false;
  // $XDG_DATA_HOME/Trash, else ~/.local/share/Trash; empty when neither is known.
  std::string home_trash;
};
TrashConfig trash_config_from(const Settings& settings);

enum class TrashResult {
  Moved,    // the file is in a Trash, with its info file
  Changed,  // the entry is gone or is another file now: nothing was moved
  NoTrash,  // no Trash on the file's file system can take it: it stays
};

// Moves name, in the open directory dir_fd, into the Trash of its file
// system, never across file systems. host_path is its absolute host path, for
// the info file; st is the entry as the caller found it, which must still be
// there.
TrashResult move_to_trash(const TrashConfig& config, int dir_fd, const std::string& name,
                          const std::string& host_path, const struct stat& st);

// The info file's Path= of an absolute host path: each byte other than a
// letter, a digit, "/", "-", "_", "." or "~" as %XX.
std::string trash_info_path(const std::string& host_path);

}  // namespace host::dosfs
