/*
 * Finds a program by trying the directories of a colon-separated list in order and returning the
 * first candidate that is an executable regular file.
 */
#include "host/common/path_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace host::common {

bool executable_file(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string find_in_dirs(std::string_view name, std::string_view dirs, PathDirs which) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::string(name);
  // The bound is <= so that an empty last entry still counts: "/bin:" gives "/bin", then at i = 5
  // an empty entry, tried as "./name" unless only absolute ones are wanted.
  for (size_t i = 0; i <= dirs.size();) {
    size_t end = dirs.find(':', i);
    if (end == std::string_view::npos) end = dirs.size();
    std::string_view dir = dirs.substr(i, end - i);
    i = end + 1;
    if (which == PathDirs::AbsoluteOnly && (dir.empty() || dir[0] != '/')) continue;
    std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + std::string(name);
    if (executable_file(candidate)) return candidate;
  }
  return {};
}

std::string find_on_path(std::string_view name, PathDirs which) {
  const char* path = getenv("PATH");
  return find_in_dirs(name, path ? path : "/usr/bin:/bin", which);
}

}  // namespace host::common
