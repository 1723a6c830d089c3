#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/screen_setup.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "support/forwarding_dos.h"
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
class FatDos final : public ForwardingDos {
 public:
  explicit FatDos(host::DosFs& d) : ForwardingDos(d) {}
  std::vector<host::FatInfo> answers;
  int calls = 0;

  int fat_info(int drive, host::FatInfo& i) override {
    drives.push_back(drive);
    if (answers.empty()) return d_.fat_info(drive, i);
    i = answers[std::min<size_t>(size_t(calls++), answers.size() - 1)];
    return 0;
  }
  std::vector<int> drives;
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
