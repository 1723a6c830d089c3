#pragma once
#include <cstdint>
#include <optional>

#include "host/api/input.h"

namespace host::pc_keyboard {

// The bare modifier keys, each side on its own.
enum class ModifierKey : uint8_t { LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt };

// Which modifier keys are down, as the keyboard (a terminal's reports, a
// window's key events) has told. The BIOS keeps one
// bit per Shift key but one for both Ctrl and one for both Alt keys, so a
// Ctrl or Alt bit drops only with the last of its keys.
struct ModifierState {
  uint8_t keys = 0;  // a bit per ModifierKey

  bool down(ModifierKey k) const { return keys & (1u << uint8_t(k)); }
  // The shift-state bits these keys hold raised.
  uint8_t held() const;
  bool operator==(const ModifierState&) const = default;
};

// What a keyboard tells of the modifiers.
struct ModifierEvent {
  enum class Kind : uint8_t {
    Press,     // a modifier key went down
    Release,   // ... and up
    Report,    // another key's event, with the modifiers held at that moment
    FocusOut,  // the focus left us: releases elsewhere never reach us
  };
  Kind kind = Kind::Report;
  ModifierKey key = ModifierKey::LeftShift;  // Press and Release
  uint8_t mods = 0;                          // Report: the Mod bits held

  static ModifierEvent press(ModifierKey k) { return {Kind::Press, k, 0}; }
  static ModifierEvent release(ModifierKey k) { return {Kind::Release, k, 0}; }
  static ModifierEvent report(uint8_t mods) { return {Kind::Report, ModifierKey::LeftShift, mods}; }
  static ModifierEvent focus_out() { return {Kind::FocusOut, ModifierKey::LeftShift, 0}; }
};

struct ModifierStep {
  ModifierState state;
  // The shift-state change the event made, if it made one (bits raised and
  // dropped together).
  std::optional<InputEvent> change;
};

// Pure: the state after the event and the shift-state change it makes.
ModifierStep next(ModifierState state, ModifierEvent event);

}  // namespace host::pc_keyboard
