#pragma once
#include "platform/dos.h"
#include "ui/screen.h"

namespace kob {

struct FileEntry {
  char name[13] = {};       // 8.3 name, or one of the special labels
  char attr_text[6] = {};   // five-character attribute text
  i32 size = 0;
  FileId id;                // the host file the scan found under the name
};

// The listing of the current directory, the page and the selection.
struct Panel {
  static constexpr int kTableSize = 350;
  static constexpr int kScanLimit = 349;  // a scan never fills the last element
  FileEntry file_table[kTableSize];
  i16 file_count = 0;
  i16 page_top = 0;
  i16 cursor_row = 1;
  i16 cursor_index = 0;
  i16 saved_row = 1;
  char current_dir[66] = {};  // as shown: a deep one shortened at the left
  char whole_dir[kDosPathCapacity] = {};  // the path the last scan shortened it from
  char line_buf[81] = {};  // one formatted list row
};

// The screen with the listing on it.
struct PanelScreen : Screen {
  using Screen::Screen;

  Panel panel;
};

}  // namespace kob
