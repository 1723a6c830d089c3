/*
 * Finds the programs that belong together from the path of the one running. Both lookups take its
 * directory, try the name right there, then try the configured install directory relative to it.
 * An empty result means no executable was found.
 */
#include "main/sibling_programs.h"

#include <unistd.h>

#include <initializer_list>

namespace {

// "/usr/bin/kob" gives "/usr/bin"; a path without a slash gives an empty text, on which both
// lookups give up.
std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The order of the candidates is the order of preference.
std::string first_executable(std::initializer_list<std::string> candidates) {
  for (const std::string& c : candidates)
    if (access(c.c_str(), X_OK) == 0) return c;
  return {};
}

}  // namespace

// KOB_HELPERS_FROM_BIN and KOB_BIN_FROM_HELPERS: the install's directories
// relative to one another, as configured.
std::string sibling_program(const std::string& own_executable, const char* name) {
  const std::string dir = directory_of(own_executable);
  if (dir.empty()) return {};
  return first_executable({dir + "/" + name, dir + "/" KOB_HELPERS_FROM_BIN "/" + name});
}

std::string kob_of_helper(const std::string& own_executable) {
  const std::string dir = directory_of(own_executable);
  if (dir.empty()) return {};
  return first_executable({dir + "/kob", dir + "/" KOB_BIN_FROM_HELPERS "/kob"});
}
