#pragma once
#include <string>

#include <ctime>

#include "host/api/dosfs.h"
#include "host/api/host_paths.h"

namespace host::interpreter {

enum class CopyFailure { None, SameFile, NotAFile, AccessDenied, DiskFull, CreationError };

// Copies the open file in to target, replacing target when it is there, as
// cp does. Nothing is lost on failure: the copy is written to a private
// temporary file beside target and renamed into place only when whole. The
// copy keeps the source's modification time and its holes; a new file takes
// the source's permissions less the umask, one that replaces a file keeps
// that file's. Everything is done relative to the target's open directory, so
// nothing outside it is reached; the directory is closed, in is not.
CopyFailure copy_host_file(int in, const WriteTarget& target);

// The same from a file that has no host path (a member of an archive),
// read in blocks from its open DOS handle; the copy gets mtime.
CopyFailure copy_stream(DosFs& dos, int handle, const timespec& mtime, const WriteTarget& target);

}  // namespace host::interpreter
