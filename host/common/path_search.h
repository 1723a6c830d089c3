#pragma once
#include <string>
#include <string_view>

namespace host::common {

// Which entries of a search list count: all of them (an empty one is the
// working directory), or only absolute directories, for a helper that must not
// be taken from wherever the user happens to be.
enum class PathDirs { Any, AbsoluteOnly };

// A regular file the caller may execute.
bool executable_file(const std::string& path);

// The first executable file called name in the colon-separated list dirs;
// empty when there is none. A name with a slash is not searched: it is returned
// as it is.
std::string find_in_dirs(std::string_view name, std::string_view dirs, PathDirs which);

// find_in_dirs over $PATH, or over /usr/bin:/bin when it is unset.
std::string find_on_path(std::string_view name, PathDirs which = PathDirs::Any);

}  // namespace host::common
