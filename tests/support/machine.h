#pragma once
#include <memory>
#include <string>

#include "app/kob.h"
#include "host/dosfs/drives.h"
#include "host/headless/headless.h"
#include "support/temp_dir.h"

namespace kob::test {

using host::headless::Step;

// The program on a headless machine whose drive C: is a temporary directory.
struct TestMachine {
  TestMachine();
  explicit TestMachine(const std::string& start_dir_relative);

  TempDir disk;
  host::headless::Machine hw;
  std::unique_ptr<host::dosfs::Drives> drives;
  std::unique_ptr<Kob> kob;

  Kob& k() { return *kob; }
  void script(std::initializer_list<Step> steps) { hw.input.add(steps); }
  // A listing of one entry, selected, without a scan.
  void list_one(const char* name, const char* attr_text = "....");

  // Screen cells straight from video memory, 1-based like the console.
  std::string row(int row) const;          // 80 characters, code page 437 bytes
  std::string text(int col, int row, int length) const;
  u8 ch(int col, int row) const;
  u8 attr(int col, int row) const;
  std::string screen() const;              // all 25 rows, for failure messages
};

// BIOS key codes as script steps.
namespace keys {
inline Step ch(char c) { return Step::key(u8(c), 0); }
inline Step ext(u8 scan) { return Step::key(0, scan); }
inline Step F(int n) { return ext(u8(n <= 10 ? 0x3A + n : 0x85 + (n - 11))); }
inline Step enter() { return Step::key(13, 0x1C); }
inline Step esc() { return Step::key(27, 0x01); }
inline Step space() { return Step::key(32, 0x39); }
inline Step tab() { return Step::key(9, 0x0F); }
inline Step backspace() { return Step::key(8, 0x0E); }
inline Step up() { return ext(0x48); }
inline Step down() { return ext(0x50); }
inline Step home() { return ext(0x47); }
inline Step end() { return ext(0x4F); }
inline Step pgup() { return ext(0x49); }
inline Step pgdn() { return ext(0x51); }
}  // namespace keys

}  // namespace kob::test
