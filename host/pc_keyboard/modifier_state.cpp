#include "host/pc_keyboard/modifier_state.h"

#include "host/pc_keyboard/bios_keys.h"

namespace host::pc_keyboard {
namespace {

constexpr uint8_t bit(ModifierKey k) { return uint8_t(1u << uint8_t(k)); }

// Each kind of modifier: its bit in a report, its two keys, and
// the shift-state bit each key raises.
struct Kind {
  uint8_t mod;
  ModifierKey left, right;
  uint8_t left_bit, right_bit;
  // A report says it is held but not which key: count it as the left one.
  // Shift keys have bits of their own, which a report cannot tell apart, so
  // a report raises no Shift.
  bool reported_raises;
};

constexpr Kind kKinds[] = {
    {kModShift, ModifierKey::LeftShift, ModifierKey::RightShift, kLeftShift, kRightShift, false},
    {kModCtrl, ModifierKey::LeftCtrl, ModifierKey::RightCtrl, kCtrl, kCtrl, true},
    {kModAlt, ModifierKey::LeftAlt, ModifierKey::RightAlt, kAlt, kAlt, true},
};

// Each event carries the modifiers held at that moment: a release lost on
// the way (another window had the focus) is mended by the next event.
uint8_t after_report(uint8_t keys, uint8_t mods) {
  for (const Kind& k : kKinds) {
    uint8_t pair = bit(k.left) | bit(k.right);
    if (!(mods & k.mod)) keys &= uint8_t(~pair);
    else if (k.reported_raises && !(keys & pair)) keys |= bit(k.left);
  }
  return keys;
}

}  // namespace

uint8_t ModifierState::held() const {
  uint8_t bits = 0;
  for (const Kind& k : kKinds) {
    if (down(k.left)) bits |= k.left_bit;
    if (down(k.right)) bits |= k.right_bit;
  }
  return bits;
}

ModifierStep next(ModifierState state, ModifierEvent event) {
  ModifierState now = state;
  switch (event.kind) {
    case ModifierEvent::Kind::Press: now.keys |= bit(event.key); break;
    case ModifierEvent::Kind::Release: now.keys &= uint8_t(~bit(event.key)); break;
    case ModifierEvent::Kind::Report: now.keys = after_report(now.keys, event.mods); break;
    case ModifierEvent::Kind::FocusOut: now.keys = 0; break;
  }
  uint8_t before = state.held(), after = now.held();
  uint8_t set = after & uint8_t(~before), clear = before & uint8_t(~after);
  ModifierStep step{now, std::nullopt};
  if (set || clear) step.change = InputEvent::shift(set, clear);
  return step;
}

}  // namespace host::pc_keyboard
