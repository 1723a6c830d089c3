#pragma once
#include <string>

namespace host::common {

// A directory of our own for one child program's files (a generated
// configuration, a start-up file), removed with all it holds when this ends,
// and by an ending signal meanwhile. Links in it are removed, never followed.
class PrivateDirectory {
 public:
  // In base (the user's directory for temporary files; empty: /tmp), named
  // prefix and a random part.
  explicit PrivateDirectory(const char* prefix, const std::string& base = {});
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  // Empty when no directory could be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int guard_ = -1;
};

}  // namespace host::common
