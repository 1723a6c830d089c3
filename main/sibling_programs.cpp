#include "main/sibling_programs.h"

#include <unistd.h>

std::string sibling_program(const std::string& own_executable, const char* name) {
  const size_t slash = own_executable.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string dir = own_executable.substr(0, slash);
  for (const std::string& candidate : {dir + "/" + name, dir + "/../libexec/kob/" + name})
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  return {};
}
