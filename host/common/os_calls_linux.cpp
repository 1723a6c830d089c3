// Linux: the /proc links of a process, O_PATH, and the calls glibc may not wrap yet.
#include "host/common/os_calls.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <linux/close_range.h>
#include <linux/openat2.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace host::common::os {
namespace {

// Linux 6.13; numbered alike on the 64-bit architectures that share the table.
#ifndef SYS_getxattrat
#if defined(__x86_64__) || defined(__aarch64__) || defined(__riscv)
#define SYS_getxattrat 464
#endif
#endif
// The argument block getxattrat takes by pointer. The kernel reads it as raw memory, so the order
// and widths must stay: 8 + 4 + 4 = 16 bytes, without padding.
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};
// Set on the first ENOSYS and never cleared, so later calls skip a system call the kernel lacks.
// Relaxed order is enough: a thread that misses the change only asks the kernel once more.
std::atomic<bool> getxattrat_missing{false};
std::atomic<bool> openat2_missing{false};
// Linking a descriptor by itself needed a privilege before Linux 6.10.
std::atomic<bool> link_by_descriptor_refused{false};

std::string read_link(const char* link) {
  // readlink adds no terminating zero, so the string is built from the returned length. A failure
  // and an empty result both give an empty string.
  char buf[PATH_MAX];
  const ssize_t n = readlink(link, buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// The name of fd in /proc, without allocation.
bool fd_link(int fd, char* out, size_t size) noexcept {
  const int n = snprintf(out, size, "/proc/self/fd/%d", fd);
  // snprintf returns the length it needed, so n equal to size already means that the end was cut
  // off.
  return n > 0 && size_t(n) < size;
}

}  // namespace

int open_location(const char* path) { return ::open(path, O_PATH | O_CLOEXEC); }

int open_directory_location(const char* path) { return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); }

int open_directory_location_at(int dir_fd, const char* name) {
  return ::openat(dir_fd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int open_beneath(int root_fd, const char* rel, int flags) {
  if (!openat2_missing.load(std::memory_order_relaxed)) {
    // The kernel keeps the whole lookup below root_fd (also no /proc magic links).
    open_how how{};
    // Going through unsigned keeps a set top bit from spreading into the upper 32 bits, which
    // openat2 would refuse as unknown flags.
    how.flags = uint64_t(unsigned(flags));
    how.resolve = RESOLVE_BENEATH;
    const long fd = syscall(SYS_openat2, root_fd, rel, &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return int(fd);
    // A sandbox may refuse the call it does not know with EPERM: asked again
    // the other way, which a real refusal fails too.
    if (errno == ENOSYS) openat2_missing.store(true, std::memory_order_relaxed);
  }
  // A remembered absence and a fresh EPERM both leave as ENOSYS, which tells the caller to check
  // the path another way.
  errno = ENOSYS;
  return -1;
}

int open_directory_location_beneath(int root_fd, const char* rel) {
  return open_beneath(root_fd, rel, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// O_EXCL must stay out of these flags: with O_TMPFILE it would forbid name_unnamed from linking
// the file later.
int create_unnamed(int dir_fd, mode_t mode) { return openat(dir_fd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode); }

int name_unnamed(int fd, int dir_fd, const char* name) {
  if (!link_by_descriptor_refused.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0) return 0;
    // ENOENT is also how linkat reports the missing privilege for an empty path. Other errors,
    // such as EEXIST, are final and go to the caller.
    if (errno != ENOENT && errno != EPERM) return -1;
  }
  char link[32];
  if (!fd_link(fd, link, sizeof link)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // The file's /proc link leads to it without the privilege.
  const int r = linkat(AT_FDCWD, link, dir_fd, name, AT_SYMLINK_FOLLOW);
  // Only success here shows that the refusal concerned the direct way. If both fail, the cause may
  // lie in the names, so the direct way is tried again next time.
  if (r == 0) link_by_descriptor_refused.store(true, std::memory_order_relaxed);
  return r;
}

std::string descriptor_path(int fd) {
  char link[32];
  return fd_link(fd, link, sizeof link) ? read_link(link) : std::string();
}

int change_mode(int fd, mode_t mode) {
  // fchmod refuses an O_PATH descriptor; its /proc link reaches the same file.
  char link[32];
  if (!fd_link(fd, link, sizeof link)) return -1;
  return chmod(link, mode);
}

std::string path_to_open_file(int fd) {
  char link[32];
  return fd_link(fd, link, sizeof link) ? std::string(link) : std::string();
}

bool path_through_directory(int dir_fd, const char* name, char* out, size_t size) noexcept {
  const int n = snprintf(out, size, "/proc/self/fd/%d/%s", dir_fd, name);
  return n > 0 && size_t(n) < size;
}

int rename_no_replace(int from_dir, const char* from, int to_dir, const char* to) {
  if (renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag.
  struct stat st;
  // Links are not followed, so even a dangling link counts as an existing name and gives EEXIST.
  if (fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  // Only ENOENT shows that the name is free; after any other failure nothing is renamed.
  if (errno != ENOENT) return -1;
  return renameat(from_dir, from, to_dir, to);
}

int sync_file_system(int fd) { return syncfs(fd); }

ssize_t read_attribute_at(int dir_fd, const char* name, const char* attribute, void* buf, size_t size) {
#ifdef SYS_getxattrat
  if (!getxattrat_missing.load(std::memory_order_relaxed)) {
    XattrArgs args{uint64_t(reinterpret_cast<uintptr_t>(buf)), uint32_t(size), 0};
    const long r = syscall(SYS_getxattrat, dir_fd, name, 0, attribute, &args, sizeof args);
    if (r >= 0 || (errno != ENOSYS && errno != EPERM)) return ssize_t(r);
    if (errno == ENOSYS) getxattrat_missing.store(true, std::memory_order_relaxed);
  }
#else
  (void)dir_fd, (void)name, (void)attribute, (void)buf, (void)size;
#endif
  errno = ENOSYS;
  return -1;
}

void each_entry_signal_safe(int dir_fd, void (*each)(int dir_fd, const char* name, void* context),
                            void* context) noexcept {
  // The records hold 64-bit fields, hence the alignment. The stack buffer is refilled until the
  // kernel returns 0 at the end or a negative value on error.
  alignas(8) char buf[2048];
  for (;;) {
    const long n = syscall(SYS_getdents64, dir_fd, buf, sizeof buf);
    if (n <= 0) return;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
      unsigned short reclen;
      // The length lies at 8 + 8 = 16 and the name at 16 + 2 + 1 = 19. The length moves at to the
      // next record, since names and padding vary.
      memcpy(&reclen, buf + at + 16, sizeof reclen);
      const char* entry = buf + at + 19;
      at += reclen;
      if (strcmp(entry, ".") != 0 && strcmp(entry, "..") != 0) each(dir_fd, entry, context);
    }
  }
}

mode_t creation_mask() {
  // Stays in force when the status file cannot be opened or has no Umask line.
  mode_t mask = 022;
  if (FILE* f = fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "Umask: %o", &value) == 1) {
        mask = mode_t(value & 0777);
        break;
      }
    fclose(f);
  }
  return mask;
}

std::string own_executable() { return read_link("/proc/self/exe"); }

// O_CLOEXEC is left out on purpose, since the descriptor must survive exec.
int open_own_executable_for_exec() { return ::open("/proc/self/exe", O_PATH); }

size_t resident_bytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  // statm counts pages: 2500 resident pages of 4096 bytes give 10240000 bytes. A failed read
  // leaves resident at 0.
  return resident > 0 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

void end_with_parent(int sig) { prctl(PR_SET_PDEATHSIG, sig); }

// The flag only marks the descriptors, so they stay usable until exec happens; ~0u makes the range
// reach the highest number.
void close_on_exec_from(int first) noexcept { syscall(SYS_close_range, unsigned(first), ~0u, CLOSE_RANGE_CLOEXEC); }

int process_end_descriptor(pid_t pid) { return int(syscall(SYS_pidfd_open, pid, 0)); }

// Nonblocking, so a read before the alarm has gone off fails with EAGAIN instead of waiting.
int alarm_descriptor() { return timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK); }

void set_alarm(int fd, int first_ms, int every_ms) {
  // Splits milliseconds into seconds and nanoseconds: 1500 becomes 1 s and 500000000 ns.
  const auto span = [](int ms) { return timespec{ms / 1000, long(ms % 1000) * 1000000L}; };
  // The repeat interval comes first in itimerspec, the first expiry second. A zero first expiry
  // disarms the timer whatever the interval says.
  const itimerspec when{span(every_ms), span(first_ms)};
  timerfd_settime(fd, 0, &when, nullptr);
}

}  // namespace host::common::os
