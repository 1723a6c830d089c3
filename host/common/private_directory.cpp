/*
 * Makes a randomly named directory and registers it for removal by an ending signal, while the
 * destructor removes it in the normal case. The hold is released only after the removal, and an
 * empty path_ means there is nothing to undo.
 */
#include "host/common/private_directory.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "host/common/temporary_files.h"

namespace host::common {

PrivateDirectory::PrivateDirectory(const char* prefix, const std::string& base) {
  std::string dir = (base.empty() ? std::string("/tmp") : base) + "/" + prefix + "XXXXXX";
  // No ending signal between the directory's making and its hold.
  temporary_files::SignalsHeldBack held;
  if (!mkdtemp(dir.data())) return;
  path_ = dir;
  guard_ = temporary_files::hold_tree(path_.c_str());
}

PrivateDirectory::~PrivateDirectory() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  temporary_files::release(guard_);
}

}  // namespace host::common
