/*
 * Gives tests two bases for fake drives, so that a test writes only the calls it cares about. One
 * hands each call, with its arguments and result unchanged, to another DosFs object; the other
 * answers with failure and changes nothing. Neither keeps state beyond the reference to the
 * wrapped drives, so open handles and the current directory stay those of the wrapped object. When
 * the signature of a call in host::DosFs changes, both classes have to follow, or their overrides
 * no longer compile.
 */
#pragma once
#include "host/api/dosfs.h"

namespace kob::test {

// Drives that pass every call on to other drives; a test overrides the calls it
// wants to watch or answer itself.
class ForwardingDos : public host::DosFs {
 public:
  // Only the reference is kept, so the wrapped drives must outlive this object.
  explicit ForwardingDos(host::DosFs& d) : d_(d) {}

  // The record goes through by reference, so the caller sees what the wrapped drives write into
  // it.
  int find_first(const char* p, uint16_t m, host::FindRecord& r) override { return d_.find_first(p, m, r); }
  int find_next(host::FindRecord& r) override { return d_.find_next(r); }
  int get_attributes(const char* p) override { return d_.get_attributes(p); }
  int file_id(const char* p, host::FileId& id) override { return d_.file_id(p, id); }
  int set_attributes(const char* p, uint16_t a) override { return d_.set_attributes(p, a); }
  int rename_file(const char* f, const char* t) override { return d_.rename_file(f, t); }
  int delete_file(const char* p) override { return d_.delete_file(p); }
  int make_dir(const char* p) override { return d_.make_dir(p); }
  int remove_dir(const char* p) override { return d_.remove_dir(p); }
  int change_dir(const char* p) override { return d_.change_dir(p); }
  int get_drive() override { return d_.get_drive(); }
  void set_drive(int drive) override { d_.set_drive(drive); }
  int get_cwd(char* b, int c) override { return d_.get_cwd(b, c); }
  int open(const char* p, host::StreamMode m) override { return d_.open(p, m); }
  int close(int h) override { return d_.close(h); }
  int read_byte(int h) override { return d_.read_byte(h); }
  int write(int h, const char* data, int n) override { return d_.write(h, data, n); }
  int64_t get_pos(int h) override { return d_.get_pos(h); }
  int set_pos(int h, int64_t p) override { return d_.set_pos(h, p); }
  int get_file_time(int h, uint16_t& t, uint16_t& d) override { return d_.get_file_time(h, t, d); }
  int set_file_time(int h, uint16_t t, uint16_t d) override { return d_.set_file_time(h, t, d); }
  int fat_info(int drive, host::FatInfo& i) override { return d_.fat_info(drive, i); }

 protected:
  // Protected so that an override can still reach the wrapped drives, for example to count an open
  // and then pass it on. A call the wrapped drives make on themselves goes to their own methods
  // and doesn't come back through an override here.
  host::DosFs& d_;
};

// Drives on which every call fails; a fake overrides the calls it answers.
class FailingDos : public host::DosFs {
 public:
  // The record is left unwritten, so after the failure it holds whatever the caller had in it.
  int find_first(const char*, uint16_t, host::FindRecord&) override { return -1; }
  int find_next(host::FindRecord&) override { return -1; }
  int get_attributes(const char*) override { return -1; }
  int file_id(const char*, host::FileId&) override { return -1; }
  int set_attributes(const char*, uint16_t) override { return -1; }
  int rename_file(const char*, const char*) override { return -1; }
  int delete_file(const char*) override { return -1; }
  int make_dir(const char*) override { return -1; }
  int remove_dir(const char*) override { return -1; }
  int change_dir(const char*) override { return -1; }
  // The one query that doesn't answer -1: it stays at 2, whatever set_drive was given.
  int get_drive() override { return 2; }
  void set_drive(int) override {}
  // The buffer isn't touched, not even with a terminator, so a caller must look at the result
  // before reading it.
  int get_cwd(char*, int) override { return -1; }
  int open(const char*, host::StreamMode) override { return -1; }
  int close(int) override { return -1; }
  int read_byte(int) override { return -1; }
  int write(int, const char*, int) override { return -1; }
  int64_t get_pos(int) override { return -1; }
  int set_pos(int, int64_t) override { return -1; }
  int get_file_time(int, uint16_t&, uint16_t&) override { return -1; }
  int set_file_time(int, uint16_t, uint16_t) override { return -1; }
  int fat_info(int, host::FatInfo&) override { return -1; }
};

}  // namespace kob::test
