#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/api/bindings.h"
#include "pc/pc.h"
#include "platform/types.h"

namespace kob {

// An open DOS stream; the end-of-file flag is set by the read that finds no byte.
struct Stream {
  int handle = -1;
  bool eof = false;
  bool text = false;
  bool in_use = false;
};

// The text console's own state; its cursor is the BIOS cursor.
struct ConsoleState {
  int left = 1, top = 1, right = 80, bottom = 25;  // window, 1-based screen cells
  u8 attr = 0x07;
  u8 start_attr = 0x07;
  int pending_scan = -1;  // second value of an extended key that read_key owes
};

// What the display was last shown, to present only changes.
struct PresentState {
  bool screen_owned = false;  // set by the first mode set: the screen is ours from then on
  uint64_t generation = ~uint64_t(0);
  host::Frame last;
  bool forced = true;
  // Whether the last poll waited the idle wait out with no input, and whether
  // the program read the time since: the redraw that follows is the clock's.
  bool idle_wait_ended = false;
  bool time_read = false;
};

// The print job that LPT1 is receiving; it ends once no stream is open any more.
struct PrinterJob {
  bool open = false;
  bool byte_sent = false;  // since the last input poll: a printing loop is busy, not idle
};

// Thrown by exit_program; the entry point's caller turns it into the exit status.
struct ProgramExit {
  int status = 0;
};

// The platform: the console and the DOS and PC services, over the virtual PC
// and the host bindings of one run.
struct Platform {
  explicit Platform(const host::Bindings& bindings);
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  host::Bindings host;
  pc::Pc pc;
  ConsoleState con;
  PresentState present;
  PrinterJob printer_job;
  std::array<Stream, 8> streams{};
  Stream standard_output{-2, false, true, true};
  u32 rand_state = 1;
  std::function<int()> break_handler;
  std::vector<host::InputEvent> events;  // scratch for the input poll
  // Host input that came faster than the program reads it, in order: each
  // key waits here until the BIOS buffer has room for it.
  std::deque<host::InputEvent> typed_ahead;
  std::string title;                     // what the display's title was last given
  bool command_awaited_key = false;      // the last command line waited for a key itself
};

}  // namespace kob
