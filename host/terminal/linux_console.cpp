/*
 * Turns the Linux console's polled shift state into Shift events by comparing each look with the
 * last. open() checks the descriptor and stores the starting bits; poll_shift() then reads the
 * state again through shift_bits(), appends the differences and keeps the new bits, from which
 * mods() answers without asking the kernel. On other systems open() fails and a poll appends
 * nothing.
 */
#include "host/terminal/linux_console.h"

#include "host/terminal/keys.h"

#ifdef __linux__
#include <linux/kd.h>
#include <linux/tiocl.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace host::terminal {

#ifdef __linux__
namespace {
// Bits of the kernel's shift state (its modifier numbers 0..5).
constexpr int kShift = 0x01, kAltGr = 0x02, kControl = 0x04, kAltKey = 0x08;
constexpr int kShiftL = 0x10, kShiftR = 0x20;
constexpr char kCapsLockLed = 0x04;
constexpr unsigned kConsoleMajor = 4;
constexpr unsigned kFirstConsole = 1, kLastConsole = 63;  // minors above are serial lines
}  // namespace

bool LinuxConsole::open(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || major(st.st_rdev) != kConsoleMajor) return false;
  unsigned minor_no = minor(st.st_rdev);
  if (minor_no < kFirstConsole || minor_no > kLastConsole) return false;
  char type = 0;
  if (ioctl(fd, KDGKBTYPE, &type) != 0) return false;
  // TIOCLINUX reads its subcode from this byte and writes the answer over it, so the byte is set
  // afresh for each call.
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(fd, TIOCLINUX, &arg) != 0) return false;  // not our controlling terminal
  fd_ = fd;
  vt_ = int(minor_no);
  int bits = shift_bits();
  bits_ = bits < 0 ? 0 : uint8_t(bits);
  return true;
}

int LinuxConsole::shift_bits() const {
  if (fd_ < 0) return -1;
  vt_stat vs{};
  // Only a known other console in front gives -1 here; a failed VT_GETSTATE goes on to the shift
  // query.
  if (ioctl(fd_, VT_GETSTATE, &vs) == 0 && vs.v_active != vt_) return -1;
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(fd_, TIOCLINUX, &arg) != 0) return -1;
  int k = uint8_t(arg);
  int bits = 0;
  // Stock keymaps bind both Shift keys to plain Shift: that one counts as left.
  if (k & kShiftR) bits |= kRightShift;
  if (k & kShiftL) bits |= kLeftShift;
  if ((k & kShift) && !(k & (kShiftL | kShiftR))) bits |= kLeftShift;
  if (k & kControl) bits |= kCtrl;
  if (k & (kAltKey | kAltGr)) bits |= kAlt;
  char leds = 0;
  if (ioctl(fd_, KDGKBLED, &leds) == 0 && (leds & kCapsLockLed)) bits |= kCapsLock;
  return bits;
}
#else
bool LinuxConsole::open(int) { return false; }
int LinuxConsole::shift_bits() const { return -1; }
#endif

bool LinuxConsole::poll_shift(std::vector<InputEvent>& out) {
  int bits = shift_bits();
  // bits_ stays as it was, so changes made while another console is in front come out at the first
  // successful look afterwards.
  if (bits < 0) return false;
  append_shift_changes(bits_, uint8_t(bits), out);
  bits_ = uint8_t(bits);
  return true;
}

uint8_t LinuxConsole::mods() const { return mods_of_shift_bits(bits_); }

void append_shift_changes(uint8_t before, uint8_t after, std::vector<InputEvent>& out) {
  uint8_t set = after & uint8_t(~before), clear = before & uint8_t(~after);
  // Ends when the cast cuts the bit shifted past 0x80 to zero. From 0x01 to 0x04 this appends two
  // events: 0x01 dropped, then 0x04 raised.
  for (uint8_t bit = 1; bit; bit = uint8_t(bit << 1)) {
    if (set & bit) out.push_back(InputEvent::shift(bit, 0));
    if (clear & bit) out.push_back(InputEvent::shift(0, bit));
  }
}

uint8_t mods_of_shift_bits(uint8_t bits) {
  uint8_t mods = 0;
  if (bits & (kLeftShift | kRightShift)) mods |= kModShift;
  if (bits & kCtrl) mods |= kModCtrl;
  if (bits & kAlt) mods |= kModAlt;
  return mods;
}

}  // namespace host::terminal
