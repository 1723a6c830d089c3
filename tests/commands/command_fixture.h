#pragma once
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/screen_setup.h"
#include "ui/dialog.h"
#include "loop/main_screen.h"
#include "panel/list_view.h"
#include "panel/scan.h"
#include "support/machine.h"

namespace kob::test {

// The main screen with the listing of the current directory, as the command
// loop shows it before it calls a command.
inline void show_listing(TestMachine& m) {
  Kob& k = m.k();
  screen_init(k);
  draw_main_screen(k);
  scan_directory(k);
  draw_list(k);
}

// Selects the entry of that name (or label); false when the listing lacks it.
inline bool select_entry(TestMachine& m, const char* name) {
  Panel& p = m.k().panel;
  for (int i = 0; i < p.file_count; ++i)
    if (!strcmp(p.file_table[i].name, name)) {
      p.cursor_index = i16(i);
      p.page_top = i16(i / 20 * 20);
      p.cursor_row = i16(i % 20);
      return true;
    }
  return false;
}

// The cells the dialog saves: columns 30-60, rows 10-16, character and attribute.
inline std::vector<u8> dialog_area(const TestMachine& m) {
  std::vector<u8> out;
  for (int r = 10; r <= 16; ++r)
    for (int c = 30; c <= 60; ++c) {
      out.push_back(m.ch(c, r));
      out.push_back(m.attr(c, r));
    }
  return out;
}

inline int cursor_shape(TestMachine& m) { return m.k().pc.video.cursor_start() << 8 | m.k().pc.video.cursor_end(); }

// Every path under the disk with its contents (directories marked), to see that nothing changed.
inline std::vector<std::string> disk_state(const TempDir& disk) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(disk.path())) {
    std::string rel = fs::relative(e.path(), disk.path()).string();
    out.push_back(e.is_directory() ? rel + "/" : rel + "=" + disk.read(rel));
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline std::vector<Step> typed(const std::string& s) {
  std::vector<Step> out;
  for (char c : s) out.push_back(c == '\r' ? keys::enter() : keys::ch(c));
  return out;
}

inline void add(TestMachine& m, const std::vector<Step>& steps) {
  for (const Step& s : steps) m.hw.input.add(s);
}

}  // namespace kob::test
