#include "platform/screen_sync.h"

#include "platform/dos.h"

namespace kob {
namespace {

// The error tone of a typed character the code page does not have: the
// program's error frequency, long enough to be heard (its own error beep
// lasts about 4 ms). Sounded on the speaker, 150 operations a millisecond.
constexpr int kRefusedFreq = 100;
constexpr int kRefusedMs = 60;
// Keys the host may type ahead of the BIOS buffer: a long paste fits, a key
// held down in a program that reads none does not grow memory for good.
constexpr size_t kTypeAheadKeys = 4096;

void sound_refusal(Platform& pf) {
  for (int i = 0; i < kRefusedMs * 150; ++i) speaker_on(pf, kRefusedFreq);
  speaker_off(pf);
}

host::Frame make_frame(Platform& pf) {
  const pc::VideoBios& v = pf.pc.video;
  host::Frame f;
  f.cells = pf.pc.mem.data(v.video_base());
  f.cols = v.cols();
  f.rows = v.rows();
  f.cursor_col = v.cursor_col();
  f.cursor_row = v.cursor_row();
  f.cursor_hidden = v.cursor_hidden();
  f.cursor_start = v.cursor_start() & 0x1F;
  f.cursor_end = v.cursor_end() & 0x1F;
  if (pf.pc.mouse.cursor_shown()) {
    f.mouse_col = pf.pc.mouse.x() / 8;
    f.mouse_row = pf.pc.mouse.y() / 8;
  }
  return f;
}

bool same_layout(const host::Frame& a, const host::Frame& b) {
  return a.cells == b.cells && a.cols == b.cols && a.rows == b.rows && a.cursor_col == b.cursor_col &&
         a.cursor_row == b.cursor_row && a.cursor_hidden == b.cursor_hidden &&
         a.cursor_start == b.cursor_start && a.cursor_end == b.cursor_end &&
         a.mouse_col == b.mouse_col && a.mouse_row == b.mouse_row;
}

void apply(Platform& pf, const host::InputEvent& e) {
  switch (e.kind) {
    case host::InputEvent::Kind::Key:
      pf.pc.keyboard.press({e.ch, e.scan});
      break;
    case host::InputEvent::Kind::Shift:
      pf.pc.keyboard.change_shift(e.set, e.clear, e.toggle);
      break;
    case host::InputEvent::Kind::Mouse:
      pf.pc.mouse.move_to_cell(e.col, e.row);
      if (e.button >= 0) pf.pc.mouse.button(e.button, e.pressed);
      break;
    case host::InputEvent::Kind::Refused:
      // Nothing goes in, and the user hears that nothing did.
      sound_refusal(pf);
      break;
  }
}

// Moves what the host typed ahead into the machine, in order, while the BIOS
// buffer has room for the next key. True when a key went in.
bool feed_keyboard(Platform& pf) {
  bool fed = false;
  while (!pf.typed_ahead.empty()) {
    const host::InputEvent& e = pf.typed_ahead.front();
    if (e.kind == host::InputEvent::Kind::Key) {
      if (pf.pc.keyboard.full()) break;
      fed = true;
    }
    apply(pf, e);
    pf.typed_ahead.pop_front();
  }
  return fed;
}

size_t keys_typed_ahead(const Platform& pf) {
  size_t n = 0;
  for (const host::InputEvent& e : pf.typed_ahead) n += e.kind == host::InputEvent::Kind::Key;
  return n;
}

// Host input arrives: behind what waits already, so nothing overtakes a key.
// Past the bound a key is lost, and one tone a poll says so.
void arrive(Platform& pf) {
  size_t keys = keys_typed_ahead(pf);
  bool lost = false;
  for (const host::InputEvent& e : pf.events) {
    const bool key = e.kind == host::InputEvent::Kind::Key;
    if (key && keys >= kTypeAheadKeys) {
      lost = true;
      continue;
    }
    // Ctrl-C and Ctrl-Break ask the break handler at once whether the program goes on.
    if (key && (e.ch == 3 || (e.ch == 0 && e.scan == 0)) && pf.break_handler && !pf.break_handler())
      throw ProgramExit{0};
    if (!key && pf.typed_ahead.size() >= 2 * kTypeAheadKeys) continue;  // a pointer's wanderings, not kept
    keys += key;
    pf.typed_ahead.push_back(e);
  }
  feed_keyboard(pf);
  if (lost) sound_refusal(pf);
}

}  // namespace

bool present_screen(Platform& pf) {
  if (!pf.present.screen_owned || !pf.host.display) return false;
  host::Frame f = make_frame(pf);
  uint64_t gen = pf.pc.mem.video_generation();
  if (!pf.present.forced && gen == pf.present.generation && same_layout(f, pf.present.last)) return false;
  pf.host.display->present(f);
  pf.present.generation = gen;
  pf.present.last = f;
  pf.present.forced = false;
  return true;
}

namespace {
// A file is printed while it is viewed from its open stream; once no stream is
// open the viewing is over, and so is its print job.
void end_finished_print_job(Platform& pf) {
  if (!pf.printer_job.open) return;
  for (const Stream& s : pf.streams)
    if (s.in_use) return;
  pf.printer_job.open = false;
  if (pf.host.printer) pf.host.printer->end_job();
}
}  // namespace

void pump_input(Platform& pf, bool may_wait) {
  end_finished_print_job(pf);
  bool changed = present_screen(pf);
  int timeout = 0;
  // The key check after each printed byte must not pace the printing.
  if (pf.printer_job.byte_sent) may_wait = false;
  pf.printer_job.byte_sent = false;
  // The clock's tick after an idle second is no loop to pace: straight back to
  // waiting, so an idle screen wakes once a second.
  const bool tick = changed && pf.present.idle_wait_ended && pf.present.time_read;
  // Keys typed ahead that now fit are input come: nothing to wait for.
  if (feed_keyboard(pf)) may_wait = false;
  const bool idle = may_wait && (!changed || tick);
  if (idle) {
    int64_t ms = pf.host.clock->unix_ms();
    timeout = int(1000 - ms % 1000);
  } else if (may_wait) {
    timeout = 1;
  }
  pf.events.clear();
  if (pf.host.input) pf.host.input->poll(timeout, pf.events);
  pf.present.idle_wait_ended = idle && pf.events.empty();
  pf.present.time_read = false;
  arrive(pf);
}

void hold_screen(Platform& pf, int ms) {
  present_screen(pf);
  if (!pf.present.screen_owned || !pf.host.input || !pf.host.clock) return;
  const int64_t until = pf.host.clock->unix_ms() + ms;
  for (;;) {
    feed_keyboard(pf);
    const int64_t now = pf.host.clock->unix_ms();
    if (now >= until || pf.pc.keyboard.has_key()) return;
    pf.events.clear();
    pf.host.input->poll(int(until - now), pf.events);
    arrive(pf);
    present_screen(pf);
  }
}

}  // namespace kob
