/*
 * Backs the process environment interface with real environment variables, standard output and the
 * path of the running program.
 */
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "host/common/os_calls.h"
#include "host/common/write_all.h"
#include "host/system/system.h"

namespace host::system {

uint16_t ProcessEnvironment::resident_marker() {
  const char* v = getenv("KOB_RESIDENT");
  if (!v) return 0;
  char* end = nullptr;
  long n = strtol(v, &end, 10);
  // Text without a leading number gives 0, the same answer as an unset variable.
  return end == v ? 0 : uint16_t(n);
}

void ProcessEnvironment::set_resident_marker(uint16_t value) {
  // The 1 replaces an inherited value; children started later with this environment see the new
  // one.
  setenv("KOB_RESIDENT", std::to_string(value).c_str(), 1);
}

void ProcessEnvironment::write_stdout(std::string_view text) {
  common::write_all(STDOUT_FILENO, text.data(), text.size());
}

std::string ProcessEnvironment::own_executable() { return common::os::own_executable(); }

}  // namespace host::system
