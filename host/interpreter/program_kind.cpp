// Which way a program file runs: on the host or in a DOS emulator.
#include "host/interpreter/program_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/common/path_search.h"

namespace host::interpreter {

ProgramKind program_kind_of(std::string_view head, std::string_view ext) {
  if (head.substr(0, 4) == "\x7f" "ELF" || head.substr(0, 2) == "#!") return ProgramKind::Host;
  // DOS loaders take either byte order of the signature.
  if (head.substr(0, 2) == "MZ" || head.substr(0, 2) == "ZM") return ProgramKind::Dos;
  // A .COM is a bare memory image: any bytes, even none, are a DOS program.
  if (ext == "COM") return ProgramKind::Dos;
  return ProgramKind::Host;
}

ProgramKind program_kind(const std::string& host_path, std::string_view ext) {
  // Non-blocking: a FIFO named like a program must not hang the launch.
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // What we cannot read the host may still execute (an execute-only binary).
    return common::executable_file(host_path) ? ProgramKind::Host : ProgramKind::None;
  }
  struct stat st;
  char head[4];
  ssize_t n = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    while ((n = ::read(fd, head, sizeof head)) < 0 && errno == EINTR) {
    }
  }
  ::close(fd);
  if (n < 0) return ProgramKind::None;
  return program_kind_of(std::string_view(head, size_t(n)), ext);
}

}  // namespace host::interpreter
