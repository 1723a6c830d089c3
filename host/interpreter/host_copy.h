#pragma once
#include <functional>
#include <string>

#include <ctime>

#include "host/api/dosfs.h"
#include "host/api/host_paths.h"
#include "host/interpreter/copy_run.h"

namespace host::interpreter {

// Stopped: the caller's own step failed, and it said why.
enum class CopyFailure { None, SameFile, NotAFile, AccessDenied, DiskFull, CreationError, Stopped };

// Copies the open file in to target, replacing target when it is there, as
// cp does. Nothing is lost on failure: the copy is written to a private
// temporary file beside target and renamed into place only when whole. The
// copy keeps the source's modification time and its holes; a new file takes
// the source's permissions less the umask, one that replaces a file keeps
// that file's. Everything is done relative to the target's open directory, so
// nothing outside it is reached; the directory is closed, in is not.
// A copy that replaces a file is on the disk before it does, so a crash never
// loses the old data; a new one is synced with the rest of the run when
// run is given (noted there), else at once.
CopyFailure copy_host_file(int in, const WriteTarget& target, CopyRun* run = nullptr);

// The next file to append, open, which the callee closes; -1 when there is no
// more, with failed set when the caller's step failed.
using NextSource = std::function<int(bool& failed)>;
// Text files, one after the other, each up to its first Ctrl+Z, into target,
// with one Ctrl+Z at the end: DOS's COPY of many files into one. Written and
// put in place as copy_host_file does; a new file takes the default
// permissions and the time of now.
CopyFailure combine_host_files(const NextSource& next, const WriteTarget& target, CopyRun* run = nullptr);

// The same from a file that has no host path (a member of an archive),
// read in blocks from its open DOS handle; the copy gets mtime.
CopyFailure copy_stream(DosFs& dos, int handle, const timespec& mtime, const WriteTarget& target,
                        CopyRun* run = nullptr);

}  // namespace host::interpreter
