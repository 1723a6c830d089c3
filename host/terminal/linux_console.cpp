#include "host/terminal/linux_console.h"

#include "host/api/input.h"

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
}  // namespace

bool LinuxConsole::open(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || major(st.st_rdev) != 4) return false;
  int minor_no = int(minor(st.st_rdev));
  if (minor_no < 1 || minor_no > 63) return false;
  char type = 0;
  if (ioctl(fd, KDGKBTYPE, &type) != 0) return false;
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(fd, TIOCLINUX, &arg) != 0) return false;  // not our controlling terminal
  fd_ = fd;
  vt_ = minor_no;
  return true;
}

int LinuxConsole::shift_bits() const {
  if (fd_ < 0) return -1;
  vt_stat vs{};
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
  if (ioctl(fd_, KDGKBLED, &leds) == 0 && (leds & 0x04)) bits |= kCapsLock;
  return bits;
}
#else
bool LinuxConsole::open(int) { return false; }
int LinuxConsole::shift_bits() const { return -1; }
#endif

}  // namespace host::terminal
