#pragma once
#include <string>

namespace host {

// The host files behind the DOS drives. Only bindings that hand those files
// to host programs, main/ which wires them, and the platform for the
// display's title use this: the program works through DosFs alone.
class HostPaths {
 public:
  virtual ~HostPaths() = default;
  // The host path a DOS path names, or empty when it names nothing on the host.
  virtual std::string host_path(const char* dos_path) = 0;
  // The host directory of the current drive's current directory.
  virtual std::string host_cwd() = 0;
};

}  // namespace host
