#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// What only some kernels offer, named by what the callers need. How this
// system does each is os_calls_linux.cpp's business and nobody else's: the
// test linux_calls_in_seam refuses such calls anywhere else.
namespace host::common::os {

// --- Descriptors that only point at a file ---------------------------------

// Opens path only to say where it is: no right to read or write it is needed,
// links are followed, closed on exec. -1 on failure.
int open_location(const char* path);
// The same for a directory: -1 when path is none.
int open_directory_location(const char* path);
// The directory name in the open directory dir_fd ("..": its parent), located
// the same way; a link there is not followed. -1 on failure.
int open_directory_location_at(int dir_fd, const char* name);
// The path that an open descriptor names now, which follows a rename of the
// file; empty when it cannot be told.
std::string descriptor_path(int fd);
// Opens the path rel (relative, "." for root_fd itself) below the open
// directory root_fd with flags (those of open, no O_CREAT), never leaving it:
// a way out through "..", or through a link, fails, and a link leading within
// is followed. -1 with errno; EXDEV or ENOSYS means this way cannot tell (a
// link given as an absolute path, an old kernel, a sandbox): check another way.
int open_beneath(int root_fd, const char* rel, int flags);
// The same for a directory, opened only to say where it is.
int open_directory_location_beneath(int root_fd, const char* rel);
// Changes the mode of the file fd is open on, also when fd only points at it.
int change_mode(int fd, mode_t mode);
// A path that leads to the very file fd is open on, also when fd only points
// at it, with no lookup of its name: for calls that take only a path (an
// extended attribute, a reopen to read). Empty when it cannot be made.
std::string path_to_open_file(int fd);
// A path to name in the open directory dir_fd that stays good while dir_fd
// is open, whatever becomes of the directory's own name, written into out.
// False when it does not fit. Async-signal-safe.
bool path_through_directory(int dir_fd, const char* name, char* out, size_t size) noexcept;

// --- Files made whole before they are named -------------------------------

// A new regular file in the open directory dir_fd that no directory lists
// (none can see it, and it goes when closed unless named), open to write,
// with mode less the umask. -1 with errno; EOPNOTSUPP, EISDIR or EINVAL when
// the file system or kernel cannot make one: make a named one then.
int create_unnamed(int dir_fd, mode_t mode);
// Gives fd, made by create_unnamed, the name in the open directory dir_fd,
// never replacing what is there (EEXIST). 0, or -1 with errno.
int name_unnamed(int fd, int dir_fd, const char* name);

// --- Entries ----------------------------------------------------------------

// Renames from in from_dir to to in to_dir, never replacing what is there
// already. Where the file system cannot do that at once, it checks, then
// renames. 0, or -1 with errno.
int rename_no_replace(int from_dir, const char* from, int to_dir, const char* to);
// The extended attribute `attribute` of name in the open directory dir_fd,
// without walking the whole path again: its size, or -1 with errno. ENOSYS
// means the kernel cannot (old, or a sandbox filters it): walk the path then.
ssize_t read_attribute_at(int dir_fd, const char* name, const char* attribute, void* buf, size_t size);
// Calls each for every entry of the open directory dir_fd but "." and "..",
// with system calls only (no allocation): for signal handlers. It may remove
// the entry it is given.
void each_entry_signal_safe(int dir_fd, void (*each)(int dir_fd, const char* name, void* context),
                            void* context) noexcept;

// --- Durability -------------------------------------------------------------

// Writes to its disk everything the file system fd lies on holds in memory
// (that file system alone, not every one). 0, or -1 with errno.
int sync_file_system(int fd);

// --- Processes --------------------------------------------------------------

// The process's file creation mask, read without changing it (the umask call
// would, for a moment, for every thread); 022 when it cannot be told.
mode_t creation_mask();
// This program's own executable file, as a path; empty when it cannot be told.
std::string own_executable();
// That file, opened to be handed to a program this one execs: it stays open
// across exec. -1 on failure.
int open_own_executable_for_exec();
// The memory this process holds in RAM now, in bytes; 0 when unknown.
size_t resident_bytes();
// This process gets sig when the one that started it ends.
void end_with_parent(int sig);
// Every descriptor from first up closes at the next exec. Async-signal-safe:
// for a child between fork and exec.
void close_on_exec_from(int first) noexcept;
// A descriptor that becomes readable when the child pid ends (poll it beside
// others); -1 when the kernel offers none.
int process_end_descriptor(pid_t pid);

// --- Alarms -----------------------------------------------------------------

// A descriptor that becomes readable when its alarm goes off (poll it beside
// others, then read its 8 bytes); -1 when the kernel offers none.
int alarm_descriptor();
// Sets the alarm of fd to go off after first_ms and then every every_ms (0:
// once); first_ms 0 stops it. A system call and nothing more: no thread wakes.
void set_alarm(int fd, int first_ms, int every_ms);

}  // namespace host::common::os
