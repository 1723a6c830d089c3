/*
 * Gives each test a directory of its own, with helpers that take paths relative to it, and deletes
 * the whole tree on destruction.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kob::test {

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "kob-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so tmpl holds the real name afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The calls below report errors here instead of throwing, since an exception leaving a
  // destructor would end the program.
  std::error_code ec;
  // Entries a test made read-only must still go.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& content) {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
  return p.string();
}

std::string TempDir::mkdir(const std::string& relative) {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p);
  return p.string();
}

// A file that cannot be opened reads as an empty string.
std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::exists(const std::string& relative) const {
  std::error_code ec;
  // Does not follow links, so a dangling link still exists.
  return fs::exists(fs::symlink_status(fs::path(path_) / relative, ec));
}

}  // namespace kob::test
