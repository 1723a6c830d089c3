/*
 * Builds the program over a temporary directory as drive C: and reads its screen back from video
 * memory. The disk must exist before the drives, and the drives before the program that is bound
 * to them.
 */
#include "support/machine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kob::test {

TestMachine::TestMachine() : TestMachine("") {}

TestMachine::TestMachine(const std::string& start_dir_relative) {
  host::dosfs::Drives::Config config;
  config.roots['C'] = disk.path();
  config.cwd = (fs::path(disk.path()) / start_dir_relative).lexically_normal().string();
  // An empty start directory leaves a slash at the end of the joined path; it is dropped, except
  // when the path is the slash alone.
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

// Video memory counts from 0, so column 1, row 1 reads cell 0, 0.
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
