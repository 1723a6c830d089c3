#pragma once
#include <cstdint>
#include <vector>

namespace host {

// Bits of the BIOS keyboard shift-state byte (0040:0017).
enum ShiftBit : uint8_t {
  kRightShift = 0x01,
  kLeftShift = 0x02,
  kCtrl = 0x04,
  kAlt = 0x08,
  kScrollLock = 0x10,
  kNumLock = 0x20,
  kCapsLock = 0x40,
  kInsert = 0x80,
};

struct InputEvent {
  // Refused: a typed character the PC's code page does not have.
  enum class Kind : uint8_t { Key, Shift, Mouse, Refused };
  Kind kind = Kind::Key;
  // Key: a BIOS key as (character, scan code); an extended key has character 0.
  uint8_t ch = 0;
  uint8_t scan = 0;
  // Shift: bits of the shift-state byte to set, clear and toggle, in that order.
  uint8_t set = 0, clear = 0, toggle = 0;
  // Mouse: the pointer's 0-based cell; button 0 left, 1 right, 2 middle, -1 for motion alone.
  int col = 0, row = 0;
  int button = -1;
  bool pressed = false;

  static InputEvent key(uint8_t ch, uint8_t scan) {
    InputEvent e;
    e.kind = Kind::Key;
    e.ch = ch;
    e.scan = scan;
    return e;
  }
  static InputEvent shift(uint8_t set, uint8_t clear, uint8_t toggle = 0) {
    InputEvent e;
    e.kind = Kind::Shift;
    e.set = set;
    e.clear = clear;
    e.toggle = toggle;
    return e;
  }
  static InputEvent refused() {
    InputEvent e;
    e.kind = Kind::Refused;
    return e;
  }
  static InputEvent mouse(int col, int row, int button = -1, bool pressed = false) {
    InputEvent e;
    e.kind = Kind::Mouse;
    e.col = col;
    e.row = row;
    e.button = button;
    e.pressed = pressed;
    return e;
  }
};

class Input {
 public:
  virtual ~Input() = default;
  // Waits at most timeout_ms (0: only looks) for input and appends what came to out.
  virtual void poll(int timeout_ms, std::vector<InputEvent>& out) = 0;
  // Whether a mouse can report at all; without one the driver reports nothing.
  virtual bool has_mouse() const { return true; }
};

}  // namespace host
