// Program entry: the command-line word, the residency marker, start-up and the end of the run.
#include "app/entry.h"

#include <cstring>

#include "loop/command_loop.h"
#include "loop/main_screen.h"
#include "panel/list_view.h"
#include "panel/scan.h"
#include "platform/bios_data.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/draw.h"
#include "ui/screen_setup.h"

namespace kob {
namespace {

constexpr int kPathScanLimit = 80;

// Where the program's path puts its file name: the separator before it and the first dot.
struct PathPlaces {
  int separator = 1;  // with no backslash, the colon of "C:NAME.EXT"
  int dot = -1;       // -1: no dot within the scanned part
  int length = 0;     // characters scanned
};

PathPlaces scan_path(const char* path) {
  PathPlaces pp;
  for (int i = 0; i < kPathScanLimit && path[i]; ++i) {
    pp.length = i + 1;
    if (path[i] == '\\') pp.separator = i;
    if (path[i] == '.') {
      pp.dot = i;
      break;
    }
  }
  return pp;
}

bool name_is_kob(const char* path, const PathPlaces& pp) {
  return pp.dot >= 3 && strncmp(path + pp.dot - 3, "KOB", 3) == 0;
}

// The bare file name: after the separator, up to and including the third character after the dot.
void own_file_name(const char* path, const PathPlaces& pp, char (&name)[14]) {
  int from = pp.separator + 1;
  int to = pp.dot >= 0 ? pp.dot + 3 : pp.length - 1;
  int n = 0;
  for (int i = from; i <= to && path[i] && n < int(sizeof name) - 1; ++i) name[n++] = path[i];
  name[n] = '\0';
}

void upper_word(const char* arg, char (&word)[8]) {
  int n = 0;
  for (; arg && arg[n] && n < int(sizeof word) - 1; ++n) {
    char c = arg[n];
    word[n] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  word[n] = '\0';
}

void start_up(Kob& k, int argc, const char* const* argv, int& start_drive) {
  const char* path = (argc > 0 && argv[0]) ? argv[0] : "";
  PathPlaces pp = scan_path(path);

  // Only the first three characters of the word ever matter.
  char word[8];
  upper_word(argc > 1 ? argv[1] : "", word);
  bool handled = false;

  if (strncmp(word, "ON", 2) == 0) {
    poke(k, residency::kSegment, residency::kOffset, residency::kNotRunning);
    handled = true;
  }
  if (!handled && word[0] >= 'A' && word[0] <= 'D' && word[1] == ':') {
    set_drive(k, word[0] - 'A');
    handled = true;
  }
  if (!handled && strncmp(word, "RWT", 3) == 0) {
    console_puts(k, "KOB 3.0 directory panel and command shell\a");
    exit_program(k, 0);
  }

  if (!name_is_kob(path, pp)) {
    beep(k, 100, 10);
    char name[14];
    own_file_name(path, pp, name);
    // The drive layer lets this touch the program's own file only.
    if (name[0]) rename_file(k, name, "KOB.EXE");
  }

  if (peek(k, residency::kSegment, residency::kOffset) == residency::kRunning) {
    stream_printf(k, std_out(k), "\nKOB Version 3.0\nAlready load in memory !\nA> EXIT <ENTER>\n");
    exit_program(k, 0);
  }

  if (handled || argc != 2) {
    poke(k, residency::kSegment, residency::kOffset, residency::kRunning);
  } else {
    for (int i = 0; i < 2000; ++i) beep(k, 1000, 8);
    exit_program(k, 0);
  }

  // Insert on, the lock states and the held-key bits off.
  poke(k, bios_data::kSegment, bios_data::kKeyboardFlags, shift_bit::kInsert);
  screen_init(k);
  start_drive = get_drive(k);
  get_cwd(k, k.app.memo_dir, sizeof k.app.memo_dir);
}

}  // namespace

int kob_main(Kob& k, int argc, const char* const* argv) {
  int start_drive = 0;
  try {
    start_up(k, argc, argv, start_drive);
    draw_main_screen(k);
    scan_first_page(k);  // the loop reads the rest once this frame is shown
    draw_list(k);
    command_loop(k);

    set_colors(k, 15, 0);
    clear_window(k);
    poke(k, residency::kSegment, residency::kOffset, residency::kNotRunning);
    set_drive(k, start_drive);
    return 0;
  } catch (const ProgramExit& e) {
    return e.status;
  }
}

}  // namespace kob
