#pragma once
#include "platform/platform.h"

namespace kob {

// DOS, BIOS and PC services. DOS calls give 0 on success and -1 on failure.

using FindRecord = host::FindRecord;
using FileId = host::FileId;
using FatInfo = host::FatInfo;
using CalendarTime = host::CalendarTime;
using Regs = pc::Regs;

// Files, directories and drives (drive 0 = A).
int find_first(Platform& pf, const char* pattern, int mask, FindRecord& rec);
int find_next(Platform& pf, FindRecord& rec);
int get_attributes(Platform& pf, const char* path);
int file_id(Platform& pf, const char* path, FileId& id);
int set_attributes(Platform& pf, const char* path, int attr);
int rename_file(Platform& pf, const char* from, const char* to);
// -1, or kNoTrashEntry: the file was to go to the Trash, none can take it, and it stays.
int delete_file(Platform& pf, const char* path);
using host::kNoTrashEntry;
int make_dir(Platform& pf, const char* path);
int remove_dir(Platform& pf, const char* path);
int change_dir(Platform& pf, const char* path);
int get_drive(Platform& pf);
void set_drive(Platform& pf, int drive);
int get_cwd(Platform& pf, char* buffer, int capacity);
// Room for any current directory the drives can name (a host path's worth,
// far past DOS's own 64 characters).
constexpr int kDosPathCapacity = 4100;

// Streams. Modes "rb", "r+b" and "w" (newline written as CR LF).
Stream* open_stream(Platform& pf, const char* path, const char* mode);
int close_stream(Platform& pf, Stream* s);
int stream_printf(Platform& pf, Stream* s, const char* format, ...) __attribute__((format(printf, 3, 4)));
int stream_getc(Platform& pf, Stream* s);  // a byte, or -1 with the end-of-file flag set
bool stream_eof(const Stream* s);
// The whole host position, for files past the 32-bit offsets DOS has.
int stream_getpos64(Platform& pf, Stream* s, int64_t& pos);
int stream_setpos64(Platform& pf, Stream* s, int64_t pos);
int get_file_time(Platform& pf, Stream* s, u16& time, u16& date);
int set_file_time(Platform& pf, Stream* s, u16 time, u16 date);
// Standard output and input.
Stream* std_out(Platform& pf);
int stream_puts(Platform& pf, const char* line);
void stream_gets(Platform& pf, char* buffer, int size);

// The command interpreter.
int run_command(Platform& pf, const char* line);
// Whether the last command line already waited for a key where its output
// was (a DOS program's own window): the caller's wait would be a second one.
bool command_awaited_key(const Platform& pf);

// Time and random numbers.
i32 current_time(Platform& pf);
CalendarTime local_time(Platform& pf, i32 t);
void time_text(const CalendarTime& t, char out[26]);  // 24 characters, newline, NUL
int rand15(Platform& pf);
void seed_rand(Platform& pf, u16 seed);

// Hardware.
void speaker_on(Platform& pf, int freq);
void speaker_off(Platform& pf);
u16 equipment_word(Platform& pf);
int memory_kb(Platform& pf);
void dos_version(Platform& pf, int& major, int& minor);
int fat_info(Platform& pf, int drive, FatInfo& info);
void get_vector(Platform& pf, int vector, u16& segment, u16& offset);
bool extended_memory_kb(Platform& pf, u16& kb);  // false: the service failed (carry)
int printer_op(Platform& pf, int command, int byte, int port);
void video_bios(Platform& pf, Regs& r);
void keyboard_bios(Platform& pf, Regs& r);
void mouse_driver(Platform& pf, Regs& r);
u16 peek(Platform& pf, u16 segment, u16 offset);
void poke(Platform& pf, u16 segment, u16 offset, u16 value);
void set_break_handler(Platform& pf, std::function<int()> handler);
[[noreturn]] void exit_program(Platform& pf, int status);

}  // namespace kob
