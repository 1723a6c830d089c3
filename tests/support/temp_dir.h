#pragma once
#include <string>

namespace kob::test {

// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // Creates a file (and its parent directories) with the given content; returns its path.
  std::string write(const std::string& relative, const std::string& content = "");
  std::string mkdir(const std::string& relative);
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace kob::test
