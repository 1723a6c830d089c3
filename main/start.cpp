// The usage text and the version, answered before the program proper starts.
#include "main/start.h"

#include <cstring>

namespace start {

// The header's extern declaration gives this constant external linkage; without that include, a
// const at namespace scope would be private to its file. The newline belongs to the text because
// fputs adds none.
const char* const kVersion = "KOB 3.0\n";

// The pieces join into one string, so each line carries its own newline. It is written with fputs,
// not as a format, so a percent sign would need no doubling. The version number also stands in
// kVersion, and the two must change together. The defaults described here are set elsewhere, so a
// change of behaviour there has to be repeated in this text.
const char* const kUsage =
    "Usage: kob [ON | A: | B: | C: | D:]\n"
    "       kob --help | --version\n"
    "\n"
    "KOB 3.0, a full-screen file manager and command shell for the terminal. It runs\n"
    "on a small PC of its own, backed by this machine's files, terminal, sound,\n"
    "printer and shell, and starts in the current directory.\n"
    "\n"
    "Words (one at most):\n"
    "  ON          start even when the residency marker says a KOB is running\n"
    "  A: to D:    start on that drive, and come back to it at the end\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "Any other single word sounds a long tone and ends at once.\n"
    "\n"
    "Settings (environment variables):\n"
    "  KOB_DRIVE_A ... KOB_DRIVE_Z  host directory of a drive (C: is / unless set),\n"
    "                 or an archive or CD image, shown read-only\n"
    "  KOB_PRINTER    file or device that LPT1 appends to, or |command to pipe each\n"
    "                 print job to; default: lp when present\n"
    "  KOB_SOUND=off  no sound\n"
    "  KOB_RESIDENT   the residency marker (69 while a KOB runs), inherited by the\n"
    "                 programs it starts\n"
    "  KOB_DISPLAY    window or terminal: where the screen shows; default: the\n"
    "                 terminal when standard input and output are one,\n"
    "                 else the window when DISPLAY or WAYLAND_DISPLAY is set\n"
    "  KOB_DOSBOX     the DOSBox program that runs DOS programs (default: dosbox);\n"
    "                 off: run them on the host like any other file\n"
    "  KOB_DOSBOX_PAUSE  off: no DOSBox PAUSE after a DOS program; KOB waits for\n"
    "                 a key itself\n"
    "  KOB_TRASH=on   DELETE moves the file into the desktop's Trash, from which a\n"
    "                 file manager or trash-restore brings it back; where there is\n"
    "                 no Trash it deletes nothing\n"
    "\n"
    "Gestures are presses of a bare modifier key. Where the terminal sends nothing\n"
    "for one (xterm, tmux and most others; not kitty's protocol or the console),\n"
    "these chords stand in for it:\n"
    "  Alt+R or Ctrl+Right  right Shift: memorize the directory\n"
    "  Alt+L or Ctrl+Left   left Shift: go to the memorized directory\n"
    "  Alt+C or Ctrl+Up     Ctrl: switch the CTRL set of function keys on and off\n"
    "  Alt+A or Ctrl+Down   Alt: switch colour schemes\n"
    "  Ctrl+Space or Alt+M  Caps Lock: mouse on and off\n"
    "\n"
    "The list shows DOS 8.3 names; the selected entry's long host name shows in the\n"
    "terminal's title. Esc ends KOB, F1 shows its keys; see kob(1).\n";

// Returns the exit status of the process: that of run_program unchanged when the program runs,
// otherwise 0 or 1 for the printed text. run_program is called at most once, and not at all when a
// text is the answer.
int run(int argc, const char* const* argv, std::FILE* out, const std::function<int()>& run_program) {
  const char* answer = nullptr;
  // Only the first word is looked at: "kob --help A:" prints the usage, while "kob A: --help" goes
  // to run_program with both words. The match is exact, so "--HELP" goes there too.
  if (argc > 1 && argv[1]) {
    if (!strcmp(argv[1], "--help")) answer = kUsage;
    if (!strcmp(argv[1], "--version")) answer = kVersion;
  }
  // A null answer means that neither word matched, including a command line with no words.
  if (!answer) return run_program();
  // A text that could not be written (a full disk, a closed pipe) is no success.
  if (fputs(answer, out) < 0 || fflush(out) != 0) {
    // The flush is part of the test because fputs may only fill the buffer, and a full disk would
    // then show up only when it is emptied. The message goes to stderr since out has just failed.
    fprintf(stderr, "kob: cannot write to standard output\n");
    return 1;
  }
  return 0;
}

}  // namespace start
