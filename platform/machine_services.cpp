// The services of the PC itself: memory, BIOS calls, speaker, time, random
// numbers, machine figures and the end of the program.
#include <cstdio>

#include "platform/dos.h"

namespace kob {

u16 peek(Platform& pf, u16 segment, u16 offset) { return pf.pc.mem.word(pc::linear(segment, offset)); }

void poke(Platform& pf, u16 segment, u16 offset, u16 value) {
  uint32_t a = pc::linear(segment, offset);
  // The word is stored first because the marker is then read back whole. A write one byte below or
  // above the marker still changes half of it, which is why the test below covers three addresses.
  pf.pc.mem.set_word(a, value);
  // The marker word is shared with every program started from this one.
  if (a + 1 >= pc::addr::kResidentMarker && a <= pc::addr::kResidentMarker + 1 && pf.host.environment)
    pf.host.environment->set_resident_marker(pf.pc.mem.word(pc::addr::kResidentMarker));
}

void video_bios(Platform& pf, Regs& r) {
  // From here on write_stdout draws on the PC's screen instead of the caller's terminal, and
  // present_screen starts to show frames.
  if (r.ah() == 0x00) pf.present.screen_owned = true;
  pf.pc.video.call(r);
}

void keyboard_bios(Platform& pf, Regs& r) { pf.pc.keyboard.call(r); }

void mouse_driver(Platform& pf, Regs& r) { pf.pc.mouse.call(r); }

void speaker_on(Platform& pf, int freq) {
  // What is sounded is the tone this call brought to an end, if there is one, not the one now
  // starting. A run of calls therefore needs a closing speaker_off to be heard: 1500 operations
  // become a tone of length 10.
  if (auto ended = pf.pc.speaker.on(freq); ended && pf.host.audio)
    pf.host.audio->tone(ended->freq, ended->ops / 150.0);
}

void speaker_off(Platform& pf) {
  // One unit of a beep's length (150 speaker operations) sounds about 1 ms.
  if (auto tone = pf.pc.speaker.off(); tone && pf.host.audio)
    pf.host.audio->tone(tone->freq, tone->ops / 150.0);
}

i32 current_time(Platform& pf) {
  // Lets pump_input recognise a redraw that follows an idle second as the clock's; the pump clears
  // it again.
  pf.present.time_read = true;
  return i32(pf.host.clock->unix_ms() / 1000);
}

CalendarTime local_time(Platform& pf, i32 t) { return pf.host.clock->local(t); }

void time_text(const CalendarTime& t, char out[26]) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The fields add up to 24 characters, a newline and the closing zero, just the 26 bytes of out.
  // The remainders keep odd values within the tables and widths: month 0 gives Dec, month 13 Jan,
  // weekday -1 Sat.
  snprintf(out, 26, "%.3s %.3s%3d %02d:%02d:%02d %4d\n", kDays[(t.weekday % 7 + 7) % 7],
           kMonths[((t.month - 1) % 12 + 12) % 12], t.day % 100, t.hour % 100, t.minute % 100,
           t.second % 100, t.year % 10000);
}

// The C library's classic generator, so that a seed gives the series it always gave.
int rand15(Platform& pf) {
  // The unsigned product wraps at 32 bits, which the series relies on. From state 1 it becomes
  // 1103527590, and the upper bits give 16838.
  pf.rand_state = pf.rand_state * 1103515245u + 12345u;
  return int((pf.rand_state >> 16) & 0x7FFF);
}

void seed_rand(Platform& pf, u16 seed) { pf.rand_state = seed; }

u16 equipment_word(Platform& pf) { return pf.host.machine ? pf.host.machine->equipment_word() : 0x0020; }

int memory_kb(Platform& pf) { return pf.host.machine ? pf.host.machine->memory_kb() : 640; }

void dos_version(Platform&, int& major, int& minor) {
  major = 5;
  minor = 0;
}

int fat_info(Platform& pf, int drive, FatInfo& info) { return pf.host.dos->fat_info(drive, info); }

void get_vector(Platform& pf, int vector, u16& segment, u16& offset) {
  // Each vector takes four bytes from address 0, offset word first: vector 0x21 has its offset at
  // 0x84 and its segment at 0x86.
  uint32_t a = uint32_t(vector & 0xFF) * 4;
  offset = pf.pc.mem.word(a);
  segment = pf.pc.mem.word(a + 2);
}

// Writes kb only when it returns true; a negative figure from the host counts as none, and 70000
// is capped at 65535.
bool extended_memory_kb(Platform& pf, u16& kb) {
  if (!pf.host.machine) return false;
  int32_t v = pf.host.machine->extended_memory_kb();
  if (v < 0) return false;
  kb = u16(v > 0xFFFF ? 0xFFFF : v);
  return true;
}

int printer_op(Platform& pf, int command, int byte, int port) {
  if (port != 0) return 0;
  switch (command) {
    case 0:
      if (pf.host.printer) pf.host.printer->print(u8(byte));
      pf.printer_job.open = true;
      pf.printer_job.byte_sent = true;
      break;
    case 1:
      if (pf.host.printer) pf.host.printer->initialize();
      pf.printer_job.open = true;
      [[fallthrough]];
    case 2:
      // Asked of the host at the start of a job and on request, not per byte.
      pf.pc.lpt1.status =
          !pf.host.printer || pf.host.printer->ready() ? pc::PrinterPort::kReady : pc::PrinterPort::kAbsent;
      break;
    default:
      break;
  }
  return pf.pc.lpt1.status;
}

// The handler runs while input is being applied; if it returns 0, the program ends with status 0.
void set_break_handler(Platform& pf, std::function<int()> handler) { pf.break_handler = std::move(handler); }

void exit_program(Platform& pf, int status) {
  // A tone reaches the host only when it ends, so one still sounding must be closed before the
  // throw.
  speaker_off(pf);
  throw ProgramExit{status};
}

}  // namespace kob
