// The paged text viewer and the print command.
#include "viewer/viewer.h"

#include "panel/entry_check.h"
#include "panel/selection.h"
#include "platform/bios_data.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/key_codes.h"
#include "ui/screen_setup.h"
#include "viewer/paging.h"

namespace kob {
namespace {

constexpr int kPageCells = 1760;  // 22 rows of 80
constexpr int kBackTest = 903;
constexpr int kBackStep = 1804;

using namespace key_code;

enum class PageEnd { Next, Back, Quit };

// Only the character byte: every cell keeps the attribute it was cleared with.
void put_byte(ViewerScreen& k, int cell, int byte) { k.viewer.page_buffer[cell * 2] = u8(byte); }

// The page area, cleared and taken back into page_buffer as blank cells.
void start_page(ViewerScreen& k) {
  set_window(k, 1, 3, 80, 25);
  set_colors(k, 15, 0);
  clear_window(k);
  save_rect(k, 1, 3, 80, 24, k.viewer.page_buffer);
}

void show_status(ViewerScreen& k) {
  move_cursor(k, 30, 23);
  console_print(k, "Page:%d  Bytes:%ld", int(k.viewer.page_number), long(k.viewer.page_end_pos));
}

int read_full_key(ViewerScreen& k) {
  int key = read_key(k);
  if (key == 0) key = read_key(k) * 256;
  return key;
}

// Sends the bytes read since the last printed page, watching for Esc after each.
void print_page(ViewerScreen& k) {
  ViewerState& v = k.viewer;
  set_cursor_shape(k, 2);
  int column = 1, row = 1;
  for (int i = 0; i < v.print_length; ++i) {
    printer_op(k, 0, v.print_buffer[i], 0);
    if (key_ready(k)) {
      int key = read_key(k);
      if (key == kEsc) {
        v.print_mode = 0;
        break;
      }
      // The whole of an extended key is dropped, so its scan code cannot
      // come back later as a key of its own.
      if (key == 0) read_key(k);
    }
    if (++column == 80) {
      column = 0;
      ++row;
    }
    move_cursor(k, column, row);
  }
  v.print_length = 0;
  set_cursor_shape(k, 0);
}

PageEnd page_full(ViewerScreen& k, Stream* s) {
  ViewerState& v = k.viewer;
  restore_rect(k, 1, 3, 80, 24, v.page_buffer);
  ++v.page_number;
  stream_getpos64(k, s, v.page_end_host);
  v.page_end_pos = shown_position(v.page_end_host);
  set_colors(k, 13, 0);
  show_status(k);
  if (v.print_mode == 1) print_page(k);
  const int key = read_full_key(k);
  if (key == kEsc) {
    close_stream(k, s);
    v.print_mode = 0;
    clear_window(k);
    return PageEnd::Quit;
  }
  PageEnd end = PageEnd::Next;
  const bool back = key == kUp || key == kPgUp || key == kHome || key == 1;
  if (back && v.page_number >= 0) {
    v.page_number = i16(v.page_number - 2);
    v.page_end_host = back_position(v.page_end_host);
    v.page_end_pos = shown_position(v.page_end_host);
    stream_setpos64(k, s, v.page_end_host);
    end = PageEnd::Back;
  }
  start_page(k);
  return end;
}

}  // namespace

int64_t back_position(int64_t end) {
  if (end <= kBackTest) return end;
  // The step is longer than the test allows for: a position that would land
  // before the file's start starts it again instead.
  return end >= kBackStep ? end - kBackStep : 0;
}

i32 shown_position(int64_t pos) { return i32(u32(uint64_t(pos))); }

void view_file(ViewerScreen& k) {
  if (!selection_in_listing(k.panel)) {
    k.viewer.print_mode = 0;
    return;
  }
  ViewerState& v = k.viewer;
  start_page(k);
  const char* name = k.panel.file_table[k.panel.cursor_index].name;
  Stream* s = open_stream(k, name, "rb");
  if (!s) {
    // An empty page would pass for an empty file: say why there is nothing,
    // as DOS does (an entry that is there but cannot be opened is denied),
    // and print nothing.
    move_cursor(k, 1, 1);
    console_puts(k, get_attributes(k, name) >= 0 ? "Access denied" : "File not found");
    read_full_key(k);
    v.print_mode = 0;
    clear_window(k);
    return;
  }
  if (v.print_mode == 1) printer_op(k, 1, 0, 0);
  int cell = 0, column = 1;
  v.page_number = 0;
  v.page_end_pos = 0;
  v.page_end_host = 0;
  v.print_length = 0;

  while (!stream_eof(s)) {
    int c = stream_getc(k, s);
    if (c < 0) break;
    if (v.print_mode == 1 && v.print_length < int(sizeof v.print_buffer)) v.print_buffer[v.print_length++] = u8(c);
    if (c == 0x0A) {
      cell += 80 - column;
      column = 80;
      if (cell >= kPageCells) {
        if (page_full(k, s) == PageEnd::Quit) return;
        cell = 0;
        column = 1;
        continue;
      }
    } else {
      if (c == 0x0D || c == 0x09) c = 0x20;
      if (cell == kPageCells) {
        PageEnd end = page_full(k, s);
        if (end == PageEnd::Quit) return;
        cell = 0;
        column = 1;
        if (end == PageEnd::Back) continue;
      }
      put_byte(k, cell, c);
    }
    if (++column == 81) column = 1;
    ++cell;
  }

  close_stream(k, s);
  restore_rect(k, 1, 3, 80, 24, v.page_buffer);
  show_status(k);
  if (v.print_mode == 1)
    for (int i = 0; i < v.print_length; ++i) printer_op(k, 0, v.print_buffer[i], 0);
  v.print_length = 0;
  read_key(k);
  v.print_mode = 0;
  clear_window(k);
}

bool print_cmd(ViewerScreen& k) {
  if (!selection_in_listing(k.panel)) return false;
  move_cursor(k, 1, 1);
  console_print(k, "PRINT %s ", k.panel.file_table[k.panel.cursor_index].name);
  dialog_line(k, 2, "<ENTER> PRINT.");
  dialog_line(k, 3, "<ESC> EXIT.");
  const int answer = wait_choice(k);
  // Paging on as if printing, with nothing to print on, would pass for printing.
  const bool no_printer = answer == kEnter && (printer_op(k, 2, 0, 0) & printer_status::kTimeOut) != 0;
  if (no_printer) {
    beep(k, 100, 4);
    clear_window(k);
    dialog_line(k, 1, "PRINTER NOT READY !");
    dialog_line(k, 3, "<ESC> EXIT.");
    wait_choice(k);
  }
  set_window(k, 1, 1, 80, 25);
  close_dialog(k);
  if (answer != kEnter || no_printer) return false;
  if (!entry_unchanged(k, k.panel.file_table[k.panel.cursor_index], false)) return true;  // read the list again
  k.viewer.print_mode = 1;
  view_file(k);
  k.viewer.print_mode = 0;
  k.draw_main_screen();
  return true;
}

}  // namespace kob
