// The file, directory, drive and stream services, over the host's DOS drives.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/standard_io.h"

namespace kob {

int find_first(Platform& pf, const char* pattern, int mask, FindRecord& rec) {
  return pf.host.dos->find_first(pattern, u16(mask), rec);
}
// Takes the record that find_first filled; a non-zero result ends the listing.
int find_next(Platform& pf, FindRecord& rec) { return pf.host.dos->find_next(rec); }

int get_attributes(Platform& pf, const char* path) { return pf.host.dos->get_attributes(path); }
int file_id(Platform& pf, const char* path, FileId& id) { return pf.host.dos->file_id(path, id); }

// The mask 0x27 admits read-only 1, hidden 2, system 4 and archive 32. So 33 passes, while 16
// gives -1 without reaching the host.
int set_attributes(Platform& pf, const char* path, int attr) {
  // DOS refuses the directory and volume-label bits (and anything wider than a byte).
  if (attr < 0 || (attr & ~0x27)) return -1;
  return pf.host.dos->set_attributes(path, u16(attr));
}

int rename_file(Platform& pf, const char* from, const char* to) { return pf.host.dos->rename_file(from, to); }
int delete_file(Platform& pf, const char* path) { return pf.host.dos->delete_file(path); }
int make_dir(Platform& pf, const char* path) { return pf.host.dos->make_dir(path); }
int remove_dir(Platform& pf, const char* path) { return pf.host.dos->remove_dir(path); }
int change_dir(Platform& pf, const char* path) { return pf.host.dos->change_dir(path); }
int get_drive(Platform& pf) { return pf.host.dos->get_drive(); }
void set_drive(Platform& pf, int drive) { pf.host.dos->set_drive(drive); }
int get_cwd(Platform& pf, char* buffer, int capacity) { return pf.host.dos->get_cwd(buffer, capacity); }

Stream* open_stream(Platform& pf, const char* path, const char* mode) {
  host::StreamMode m;
  if (!strcmp(mode, "rb")) m = host::StreamMode::ReadBinary;
  else if (!strcmp(mode, "r+b")) m = host::StreamMode::ReadWriteBinary;
  else if (!strcmp(mode, "w")) m = host::StreamMode::WriteText;
  else return nullptr;
  // A free slot is found before the host opens anything, so a full table neither leaves a handle
  // open nor touches the file. The pointer returned is into pf.streams and goes back through
  // close_stream, not delete.
  for (Stream& s : pf.streams) {
    if (s.in_use) continue;
    int h = pf.host.dos->open(path, m);
    if (h < 0) return nullptr;
    s = Stream{h, false, m == host::StreamMode::WriteText, true};
    return &s;
  }
  return nullptr;
}

int close_stream(Platform& pf, Stream* s) {
  if (!s || !s->in_use) return -1;
  // The slot is reset whatever the host's close returns, so a failed close cannot be retried. A
  // negative handle has nothing to close and counts as success.
  int r = s->handle >= 0 ? pf.host.dos->close(s->handle) : 0;
  *s = Stream{};
  return r;
}

int stream_printf(Platform& pf, Stream* s, const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return -1;
  // vsnprintf returns the length the full text would have had. Text of 1500 characters is cut to
  // 1023, and without this limit the write would run past buf.
  if (n >= int(sizeof buf)) n = sizeof buf - 1;
  if (s == std_out(pf)) {
    write_stdout(pf, buf);
    return n;
  }
  if (!s || !s->in_use) return -1;
  // The result counts formatted characters, so a newline counts once even where it is stored as CR
  // LF.
  return pf.host.dos->write(s->handle, buf, n) < 0 ? -1 : n;
}

int stream_getc(Platform& pf, Stream* s) {
  if (!s || !s->in_use) return -1;
  int c = pf.host.dos->read_byte(s->handle);
  // The flag is set by the read that fails, not by the one that takes the last byte, so callers
  // must check the result as well.
  if (c < 0) s->eof = true;
  return c;
}

// A null stream counts as ended, so a read loop after a failed open stops.
bool stream_eof(const Stream* s) { return !s || s->eof; }

int stream_getpos64(Platform& pf, Stream* s, int64_t& pos) {
  if (!s || !s->in_use) return -1;
  int64_t p = pf.host.dos->get_pos(s->handle);
  if (p < 0) return -1;
  pos = p;
  return 0;
}

int stream_setpos64(Platform& pf, Stream* s, int64_t pos) {
  if (!s || !s->in_use || pos < 0) return -1;
  // Cleared before the move, so a stream read to its end can be read again.
  s->eof = false;
  return pf.host.dos->set_pos(s->handle, pos);
}

int get_file_time(Platform& pf, Stream* s, u16& time, u16& date) {
  if (!s || !s->in_use) return -1;
  return pf.host.dos->get_file_time(s->handle, time, date);
}

// Works through the open handle and therefore has to come before close_stream.
int set_file_time(Platform& pf, Stream* s, u16 time, u16 date) {
  if (!s || !s->in_use) return -1;
  return pf.host.dos->set_file_time(s->handle, time, date);
}

}  // namespace kob
