/*
 * Shows the selected entry's packed DOS date and time, and on Enter asks for each field in turn
 * and writes the result back. One stream serves both the reading and the writing, so it stays open
 * while the user types; each way out closes it and the dialog.
 */
#include "commands/file_time.h"

#include "commands/acted_entry.h"
#include "panel/entry_check.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/key_codes.h"
#include "ui/text_input.h"

namespace kob {
namespace {

i16 ask_field(PanelScreen& k, const char* prompt) {
  clear_window(k);
  dialog_line(k, 1, prompt);
  move_cursor(k, 1, 2);
  return read_number(k);
}

// Puts n into the bits of word that start at shift and are mask wide.
void store(u16& word, int shift, u16 mask, int n) {
  // Clears the field, then fills it: month 3 at shift 5 puts in 3 << 5 = 96 and leaves day and
  // year as they were.
  word = u16((word & ~(mask << shift)) | ((n & mask) << shift));
}

}  // namespace

void edit_file_time(PanelScreen& k) {
  const FileEntry* e = acted_entry(k.panel);
  // An entry that cannot be opened for writing has nothing to change.
  Stream* s = e && entry_unchanged(k, *e, true) ? open_stream(k, e->name, "r+b") : nullptr;
  u16 time = 0, date = 0;
  if (!s || get_file_time(k, s, time, date) != 0) {
    if (s) close_stream(k, s);
    close_dialog(k);
    return;
  }

  move_cursor(k, 1, 1);
  console_print(k, "  DATE %02u - %02u - %02u", unsigned(date & 31), unsigned((date >> 5) & 15),
                unsigned((date >> 9) + 1980));
  move_cursor(k, 1, 2);
  console_print(k, "  TIME %02u : %02u : %02u", unsigned(time >> 11), unsigned((time >> 5) & 63),
                unsigned((time & 31) * 2));
  dialog_line(k, 3, "    <ENTER> Change.");
  const int choice = wait_choice(k);
  set_colors(k, 15, 0);

  if (choice == key_code::kEnter) {
    store(date, 0, 31, ask_field(k, "DATE Day:"));
    store(date, 5, 15, ask_field(k, "DATE Mouth:"));
    i16 year = ask_field(k, "DATE Year:(1980-2008)");
    // The date word counts years from 1980, so 1995 is stored as 15.
    if (year >= 1980 && year <= 2008) year = i16(year - 1980);
    store(date, 9, 127, year);
    store(time, 11, 31, ask_field(k, "TIME: Hour"));
    store(time, 5, 63, ask_field(k, "TIME Min:"));
    // Seconds are kept in steps of two: 45 is stored as 22 and shows as 44.
    store(time, 0, 31, ask_field(k, "TIME Sec:") >> 1);
    set_file_time(k, s, time, date);
    set_window(k, 1, 3, 80, 25);
    clear_window(k);
    k.draw_main_screen();
  }
  close_stream(k, s);
  close_dialog(k);
}

}  // namespace kob
