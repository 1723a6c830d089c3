#pragma once
#include <SDL_keycode.h>

#include <cstdint>
#include <vector>

#include "host/api/input.h"
#include "host/pc_keyboard/modifier_state.h"

namespace host::window {

// The window's keys as a PC keyboard gives them: BIOS (character, scan code)
// pairs and the shift-state bits of the keys really held. Pure: SDL's key
// codes in, input events out.
class Keyboard {
 public:
  // A key pressed (repeat: held down, the typematic repeat) or released.
  void key(SDL_Keycode sym, bool down, bool repeat, std::vector<InputEvent>& out);
  // Text typed (UTF-8), from the layout or an input method.
  void text(const char* utf8, std::vector<InputEvent>& out);
  // The end of a batch of events: a chord held back for the text that may
  // follow it is given now.
  void flush(std::vector<InputEvent>& out);
  // The lock keys' state as the host keeps it, at the start and whenever
  // the window gains the focus: toggles for the ones that differ.
  void sync_locks(bool caps, bool num, bool scroll, std::vector<InputEvent>& out);
  // All keys let go (the focus left the window while they were held).
  void release_all(std::vector<InputEvent>& out);

  uint8_t held() const { return modifiers_.held(); }

 private:
  uint8_t mods() const;
  void step(pc_keyboard::ModifierEvent event, std::vector<InputEvent>& out);

  pc_keyboard::ModifierState modifiers_;  // the modifier keys down
  uint8_t locks_ = 0;                     // lock bits as last given
  // A right-Alt chord waits for the layout's text: where right Alt is AltGr
  // (it types '@' with Q) the text wins, else the chord.
  bool chord_waiting_ = false;
  SDL_Keycode chord_sym_ = 0;
  InputEvent chord_;
};

}  // namespace host::window
