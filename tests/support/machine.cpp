/*
 * Puts the program on a headless machine with a real temporary directory as drive C:, and reads
 * results back from its files and video memory. A TestMachine makes the directory first, then the
 * drives rooted in it, then the program bound to the hardware and those drives. The screen readers
 * count cells from 1, and ch and attr turn that into the video BIOS's count from 0.
 */
#include "support/machine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kob::test {

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so it needs a writable string; afterwards tmpl holds the
  // real path.
  std::string tmpl = (fs::temp_directory_path() / "kob-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code overloads report instead of throwing, which matters in a destructor. Rights are
  // added to a directory before the iterator steps into it, and increment sets ec anew, so one
  // failed change doesn't end the walk.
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
  // The temporary stream is closed at the end of this statement, so the content is written out
  // before the path is returned.
  std::ofstream(p, std::ios::binary) << content;
  return p.string();
}

std::string TempDir::mkdir(const std::string& relative) {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p);
  return p.string();
}

std::string TempDir::read(const std::string& relative) const {
  // A file that can't be opened reads as an empty string.
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::exists(const std::string& relative) const {
  std::error_code ec;
  // symlink_status doesn't follow links, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(fs::path(path_) / relative, ec));
}

TestMachine::TestMachine() : TestMachine("") {}

TestMachine::TestMachine(const std::string& start_dir_relative) {
  host::dosfs::Drives::Config config;
  config.roots['C'] = disk.path();
  config.cwd = (fs::path(disk.path()) / start_dir_relative).lexically_normal().string();
  // Joining an empty start directory leaves a slash at the end, as in "/tmp/x/", which is cut
  // here; a bare "/" stays.
  if (config.cwd.size() > 1 && config.cwd.back() == '/') config.cwd.pop_back();
  drives = std::make_unique<host::dosfs::Drives>(config);
  kob = std::make_unique<Kob>(hw.bindings(drives.get(), drives.get()));
}

void TestMachine::list_one(const char* name, const char* attr_text) {
  Panel& p = kob->panel;
  snprintf(p.file_table[0].name, sizeof p.file_table[0].name, "%s", name);
  snprintf(p.file_table[0].attr_text, sizeof p.file_table[0].attr_text, "%s", attr_text);
  p.file_count = 1;
  p.cursor_index = 0;
  // As a scan would have found it, when it is there.
  p.file_table[0].id = {};
  file_id(*kob, name, p.file_table[0].id);
}

u8 TestMachine::ch(int col, int row) const { return kob->pc.video.char_at(col - 1, row - 1); }
u8 TestMachine::attr(int col, int row) const { return kob->pc.video.attr_at(col - 1, row - 1); }

std::string TestMachine::text(int col, int row, int length) const {
  std::string s;
  for (int i = 0; i < length; ++i) s += char(ch(col + i, row));
  return s;
}

std::string TestMachine::row(int r) const { return text(1, r, 80); }

std::string TestMachine::screen() const {
  std::string s;
  for (int r = 1; r <= 25; ++r) s += row(r) + "\n";
  return s;
}

}  // namespace kob::test
