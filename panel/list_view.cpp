// One page of the directory table inside the middle frame.
#include "panel/list_view.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/console.h"
#include "platform/title.h"
#include "ui/colors.h"
#include "ui/draw.h"

namespace kob {
namespace {

constexpr int kFirstRow = 4;
constexpr int kListLeft = 19, kListRight = 70, kListBottom = 24;

void format_page_row(PanelScreen& k, const FileEntry& e) {
  snprintf(k.panel.line_buf, sizeof k.panel.line_buf, " %12s   %5s   %6ld Bytes", e.name, e.attr_text,
           long(e.size));
}

// The directory's own two entries name where entering them leads.
const char* dos_name_of(const FileEntry& e) {
  if (!strcmp(e.attr_text, " CD..")) return "..";
  if (!strcmp(e.attr_text, "CD\\ ")) return "\\";
  return e.name;
}

// The entry on a row of the page; an empty one past the table rather than
// what lies beyond it.
const FileEntry& entry_on_row(const Panel& p, int row) {
  static const FileEntry kEmpty{};
  int index = p.page_top + row;
  return (index >= 0 && index < Panel::kTableSize) ? p.file_table[index] : kEmpty;
}

}  // namespace

void set_list_window(Platform& pf) { set_window(pf, kListLeft, kFirstRow, kListRight, kListBottom); }

void draw_list(PanelScreen& k) {
  Panel& p = k.panel;
  set_list_window(k);
  set_colors(k, 0, 0);
  clear_window(k);
  set_window(k, 1, 1, 80, 25);

  const int attr = pair_attr(k.color_scheme.list_color);
  int i = p.page_top;
  for (; i < p.file_count && i < p.page_top + kPageRows; ++i) {
    if (i < 0) continue;
    format_page_row(k, p.file_table[i]);
    put_text_direct(k, 25, i - p.page_top + kFirstRow, attr, p.line_buf);
  }
  // The first entry of the next page, when there is one.
  if (i == p.page_top + kPageRows && i < p.file_count) {
    move_cursor(k, 25, 24);
    set_colors(k, k.color_scheme.list_color.fg, k.color_scheme.list_color.bg);
    format_page_row(k, p.file_table[i]);
    console_print(k, "%s", p.line_buf);
  }
  // The loop draws the bar only at the end of a key's cycle: the title names
  // the selection from the first page on, on the row the bar will take.
  show_selected_name(k, dos_name_of(entry_on_row(p, p.cursor_row < 0 ? 0 : p.cursor_row)));
}

void draw_selected_row(PanelScreen& k, int attr) {
  Panel& p = k.panel;
  // Row -1 (an empty table's selection, carried by a scan) lies on the frame above the list.
  if (p.cursor_row < 0 || p.cursor_row > kPageRows) return;
  const FileEntry& e = entry_on_row(p, p.cursor_row);
  snprintf(p.line_buf, sizeof p.line_buf, "      %12s   %5s   %6ld Bytes         ", e.name, e.attr_text,
           long(e.size));
  put_text_direct(k, 20, p.cursor_row + kFirstRow, attr, p.line_buf);
  // Wherever the bar lands, the title tells the long name behind the 8.3 one.
  if (attr == pair_attr(k.color_scheme.bar_color)) show_selected_name(k, dos_name_of(e));
}

}  // namespace kob
