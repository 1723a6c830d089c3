#pragma once
#include <string>

#include <ctime>

#include "host/api/dosfs.h"
#include "host/api/host_paths.h"

namespace host::interpreter {

enum class CopyFailure { None, SameFile, NotAFile, AccessDenied, DiskFull, CreationError };

// Copies the host file source to target, replacing target when it is there.
// Nothing is lost on failure: the copy is written to a temporary file beside
// target and renamed into place only when whole. The copy keeps the source's
// modification time and, when it replaces a file, that file's permissions.
// Everything is done relative to the target's open directory, so nothing
// outside it is reached; the directory is closed.
CopyFailure copy_host_file(const std::string& source, const WriteTarget& target);

// The same from a file that has no host path (a member of an archive),
// read in blocks from its open DOS handle; the copy gets mtime.
CopyFailure copy_stream(DosFs& dos, int handle, const timespec& mtime, const WriteTarget& target);

}  // namespace host::interpreter
