#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/screen_setup.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "support/machine.h"

namespace kob::test {

// Window of both information screens, in screen cells.
constexpr int kWinLeft = 19, kWinTop = 4, kWinRight = 70, kWinBottom = 24;
constexpr int kWinCols = kWinRight - kWinLeft + 1;

// The script's input, with a look at the screen before each poll: the state
// the program shows while it waits.
class WatchedInput final : public host::Input {
 public:
  WatchedInput(host::headless::Input& inner, std::function<void(int poll)> watch)
      : inner_(inner), watch_(std::move(watch)) {}
  void poll(int timeout_ms, std::vector<host::InputEvent>& out) override {
    watch_(++polls);
    inner_.poll(timeout_ms, out);
  }
  bool has_mouse() const override { return inner_.has_mouse(); }
  int polls = 0;

 private:
  host::headless::Input& inner_;
  std::function<void(int)> watch_;
};

// The drives of the test machine with the file allocation figures given by
// the test, one set per call (the last repeats).
class FatDos final : public host::DosFs {
 public:
  explicit FatDos(host::DosFs& d) : d_(d) {}
  std::vector<host::FatInfo> answers;
  int calls = 0;

  int fat_info(int drive, host::FatInfo& i) override {
    drives.push_back(drive);
    if (answers.empty()) return d_.fat_info(drive, i);
    i = answers[std::min<size_t>(size_t(calls++), answers.size() - 1)];
    return 0;
  }
  std::vector<int> drives;

  int find_first(const char* p, uint16_t m, host::FindRecord& r) override { return d_.find_first(p, m, r); }
  int find_next(host::FindRecord& r) override { return d_.find_next(r); }
  int get_attributes(const char* p) override { return d_.get_attributes(p); }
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
  std::string host_path(const char* p) override { return d_.host_path(p); }
  std::string host_cwd() override { return d_.host_cwd(); }

 private:
  host::DosFs& d_;
};

// The cells of the information window at one moment: characters and attributes
// by window row and column (1-based).
struct WindowShot {
  std::vector<std::string> chars{size_t(kWinBottom - kWinTop + 2)};
  std::vector<std::vector<u8>> attrs{size_t(kWinBottom - kWinTop + 2)};

  static WindowShot of(const TestMachine& m) {
    WindowShot s;
    for (int r = 1; r <= kWinBottom - kWinTop + 1; ++r) {
      s.chars[r] = m.text(kWinLeft, kWinTop + r - 1, kWinCols);
      for (int c = 1; c <= kWinCols; ++c) s.attrs[r].push_back(m.attr(kWinLeft + c - 1, kWinTop + r - 1));
    }
    return s;
  }
  std::string text(int col, int row, int len) const { return chars[row].substr(col - 1, len); }
  u8 attr(int col, int row) const { return attrs[row][col - 1]; }
};

}  // namespace kob::test
