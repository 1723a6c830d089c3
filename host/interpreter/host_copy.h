#pragma once
#include <string>

namespace host::interpreter {

enum class CopyFailure { None, SameFile, NotAFile, AccessDenied, DiskFull, CreationError };

// Copies the host file source to target, replacing target when it is there.
// Nothing is lost on failure: the copy is written to a temporary file beside
// target and renamed into place only when whole. The copy keeps the source's
// modification time and, when it replaces a file, that file's permissions; a
// link's target is replaced, not the link.
CopyFailure copy_host_file(const std::string& source, std::string target);

}  // namespace host::interpreter
