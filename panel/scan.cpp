// The directory table and its scan.
#include "panel/scan.h"

#include <cstring>

#include "panel/dir_name.h"
#include "panel/list_view.h"
#include "platform/dos.h"

namespace kob {
namespace {

constexpr int kSearchMask = 2 | 4 | 16;  // hidden, system, directory

struct AttrText {
  u8 value;
  const char* text;
};

// Exact attribute values only: any other combination keeps the plain "....".
constexpr AttrText kAttrTable[] = {
    {1, "...R."},  {2, ".H..."},  {3, ".H.R."},  {4, "..S.."},  {5, "..SR."},  {6, ".HS.."},
    {7, ".HSR."},  {16, "<DIR>"}, {17, "<D.R>"}, {18, "<D.H>"}, {19, "<DRH>"}, {32, "....A"},
    {33, "...RA"}, {34, ".H..A"}, {35, ".H.RA"}, {36, "..S.A"}, {37, "..SRA"}, {38, ".HS.A"},
    {39, ".HSRA"},
};

void copy_text(char* to, const char* from, size_t capacity) {
  size_t n = strnlen(from, capacity - 1);
  memcpy(to, from, n);
  to[n] = '\0';
}

void fill_entry(FileEntry& e, const FindRecord& rec) {
  copy_text(e.name, rec.name, sizeof e.name);
  e.size = rec.size;
  e.id = rec.id;
  copy_text(e.attr_text, "....", sizeof e.attr_text);
  for (const AttrText& a : kAttrTable)
    if (a.value == rec.attr) copy_text(e.attr_text, a.text, sizeof e.attr_text);
  // Only the directory's own two entries carry the labels the loop acts on;
  // a file that merely looks like them (an empty A.TXT) keeps its name.
  if (strcmp(e.name, "..") == 0) {
    copy_text(e.name, "_____DOWN", sizeof e.name);
    copy_text(e.attr_text, " CD..", sizeof e.attr_text);
  } else if (strcmp(e.name, ".") == 0) {
    copy_text(e.name, "_____ROOT", sizeof e.name);
    copy_text(e.attr_text, "CD\\ ", sizeof e.attr_text);
  }
}

}  // namespace

void clear_table(PanelScreen& k) {
  k.panel.file_table.clear();
  k.panel.file_count = 0;
}

namespace {

void begin_scan(PanelScreen& k) {
  Panel& p = k.panel;
  clear_table(k);
  if (p.saved_row != 0) {
    p.cursor_row = p.saved_row;
  } else {
    p.cursor_row = 1;
    p.saved_row = 1;
  }

  // A directory too deep for the field is named by the end of its path.
  if (get_cwd(k, p.whole_dir, sizeof p.whole_dir) == 0)
    fitting_dir_name(p.whole_dir, p.current_dir, sizeof p.current_dir);

  p.scan_record = FindRecord{};
  p.scan_found = find_first(k, "*.*", kSearchMask, p.scan_record);
  p.scan_open = true;
}

// Fills entries until the table holds `until` of them or the directory ends;
// the entry at the limit of the table is never asked for.
void read_entries(PanelScreen& k, int until) {
  Panel& p = k.panel;
  i16 i = p.file_count;
  while (p.scan_found == 0 && i < until) {
    fill_entry(p.file_table[i], p.scan_record);
    if (++i >= Panel::kScanLimit) {
      p.scan_found = -1;
      break;
    }
    p.scan_found = find_next(k, p.scan_record);
  }
  p.file_count = i;
  if (p.scan_found == 0) return;  // the rest at finish_scan
  p.scan_open = false;

  if (p.cursor_row > p.file_count || p.cursor_row + p.page_top > p.file_count + 1) {
    p.cursor_row = 0;
    p.cursor_index = 0;
    p.page_top = 0;
  }
}

}  // namespace

void scan_directory(PanelScreen& k) {
  begin_scan(k);
  read_entries(k, Panel::kScanLimit);
}

void scan_first_page(PanelScreen& k) {
  begin_scan(k);
  read_entries(k, k.panel.page_top + kPageRows + 1);
}

void finish_scan(PanelScreen& k) {
  if (k.panel.scan_open) read_entries(k, Panel::kScanLimit);
}

}  // namespace kob
