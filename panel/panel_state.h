#pragma once
#include <cstddef>
#include <vector>

#include "platform/dos.h"
#include "ui/screen.h"

namespace kob {

struct FileEntry {
  char name[13] = {};       // 8.3 name, or one of the special labels
  char attr_text[6] = {};   // five-character attribute text
  i32 size = 0;
  FileId id;                // the host file the scan found under the name
};

// The directory table: kCapacity entries, empty until a scan fills them.
// Only the entries written take memory, so that a table as long as the 16-bit
// counters reach costs a small directory nothing.
class FileTable {
 public:
  static constexpr int kCapacity = 32768;

  // The entry to fill, made when it is not there yet; i lies in 0 to
  // kCapacity - 1. A read that may lie past the filled entries takes the
  // const form, which makes nothing.
  FileEntry& operator[](int i) {
    if (size_t(i) >= entries_.size()) entries_.resize(size_t(i) + 1);
    return entries_[size_t(i)];
  }
  // Any index outside what was filled reads as an empty entry.
  const FileEntry& operator[](int i) const {
    static const FileEntry kEmpty{};
    return size_t(i) < entries_.size() ? entries_[size_t(i)] : kEmpty;
  }
  void clear() { entries_.clear(); }

 private:
  std::vector<FileEntry> entries_;
};

// The listing of the current directory, the page and the selection.
struct Panel {
  static constexpr int kTableSize = FileTable::kCapacity;
  static constexpr int kScanLimit = kTableSize - 1;  // a scan never fills the last element
  FileTable file_table;
  i16 file_count = 0;
  i16 page_top = 0;
  i16 cursor_row = 1;
  i16 cursor_index = 0;
  i16 saved_row = 1;
  char current_dir[66] = {};  // as shown: a deep one shortened at the left
  char whole_dir[kDosPathCapacity] = {};  // the path the last scan shortened it from
  char line_buf[81] = {};  // one formatted list row

  // A scan that has filled the first page and not yet the rest (scan.h).
  bool scan_open = false;
  int scan_found = -1;  // the search's answer for the record below
  FindRecord scan_record;
};

// The screen with the listing on it.
struct PanelScreen : Screen {
  using Screen::Screen;

  Panel panel;
};

}  // namespace kob
