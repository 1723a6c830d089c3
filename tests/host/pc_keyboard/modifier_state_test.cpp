#include "host/pc_keyboard/modifier_state.h"

#include <gtest/gtest.h>

#include <string>

#include "host/pc_keyboard/bios_keys.h"

namespace host::pc_keyboard {
namespace {

using K = ModifierKey;
using E = ModifierEvent;

ModifierState with(std::initializer_list<K> keys) {
  ModifierState s;
  for (K k : keys) s.keys |= uint8_t(1u << uint8_t(k));
  return s;
}

// The change as "+04-02", or "" for none.
std::string change(const ModifierStep& step) {
  if (!step.change) return "";
  EXPECT_EQ(step.change->kind, InputEvent::Kind::Shift);
  EXPECT_EQ(step.change->toggle, 0);
  char b[16];
  snprintf(b, sizeof b, "+%02X-%02X", step.change->set, step.change->clear);
  return b;
}

TEST(ModifierState, APressRaisesItsKeysBit) {
  const std::pair<K, const char*> cases[] = {
      {K::LeftShift, "+02-00"}, {K::RightShift, "+01-00"}, {K::LeftCtrl, "+04-00"},
      {K::RightCtrl, "+04-00"}, {K::LeftAlt, "+08-00"},    {K::RightAlt, "+08-00"},
  };
  for (auto [key, want] : cases) {
    ModifierStep s = next({}, E::press(key));
    EXPECT_EQ(change(s), want) << int(key);
    EXPECT_EQ(s.state, with({key}));
  }
}

TEST(ModifierState, EachShiftKeyHasItsOwnBit) {
  ModifierStep s = next(with({K::LeftShift, K::RightShift}), E::release(K::LeftShift));
  EXPECT_EQ(change(s), "+00-02");
  EXPECT_EQ(s.state.held(), kRightShift);
}

TEST(ModifierState, CtrlAndAltDropWithTheLastOfTheirKeys) {
  ModifierStep one = next(with({K::LeftCtrl, K::RightCtrl}), E::release(K::RightCtrl));
  EXPECT_EQ(change(one), "");
  EXPECT_EQ(one.state.held(), kCtrl);
  EXPECT_EQ(change(next(one.state, E::release(K::LeftCtrl))), "+00-04");
  EXPECT_EQ(change(next(with({K::RightAlt}), E::release(K::RightAlt))), "+00-08");
}

TEST(ModifierState, NothingChangedNothingSaid) {
  EXPECT_FALSE(next(with({K::LeftAlt}), E::press(K::LeftAlt)).change);  // a repeat
  EXPECT_FALSE(next({}, E::release(K::RightShift)).change);            // pressed before we looked
  EXPECT_FALSE(next({}, E::report(0)).change);
}

// A release lost while another window had the focus is mended by the next report.
TEST(ModifierState, AReportDropsWhatIsNoLongerHeld) {
  ModifierStep s = next(with({K::LeftShift, K::RightCtrl, K::LeftAlt}), E::report(kModAlt));
  EXPECT_EQ(change(s), "+00-06");
  EXPECT_EQ(s.state, with({K::LeftAlt}));
}

// Pressed in another window: the report does not say which key, so the left.
TEST(ModifierState, AReportRaisesCtrlOrAltAsTheLeftKey) {
  ModifierStep s = next({}, E::report(kModCtrl | kModAlt));
  EXPECT_EQ(change(s), "+0C-00");
  EXPECT_EQ(s.state, with({K::LeftCtrl, K::LeftAlt}));
  EXPECT_EQ(next(with({K::RightCtrl}), E::report(kModCtrl)).state, with({K::RightCtrl}));
}

// The Shift bits are per key, and a report cannot tell which one is down.
TEST(ModifierState, AReportRaisesNoShift) {
  EXPECT_EQ(change(next({}, E::report(kModShift))), "");
  EXPECT_EQ(next(with({K::RightShift}), E::report(kModShift)).state, with({K::RightShift}));
}

TEST(ModifierState, OneEventCarriesEveryChange) {
  EXPECT_EQ(change(next(with({K::LeftShift}), E::report(kModCtrl))), "+04-02");
}

TEST(ModifierState, LeavingTheWindowDropsEverything) {
  ModifierStep s = next(with({K::LeftShift, K::RightShift, K::RightCtrl, K::LeftAlt}), E::focus_out());
  EXPECT_EQ(change(s), "+00-0F");
  EXPECT_EQ(s.state, ModifierState{});
}

// Every state of one kind of modifier against every event. The kinds are
// independent; Ctrl and Alt behave alike, Shift differs only in what a
// report raises.
enum Side { None, L, R, LR };
enum Ev { PressL, PressR, ReleaseL, ReleaseR, ReportHeld, ReportNone, FocusOut, kEvents };
using Row = Side[kEvents];
// clang-format off
//                                 press       release     report      focus
//                                 L     R     L     R     held  none  out
constexpr Row kShiftTable[4] = {  {L,    R,    None, None, None, None, None},   // from None
                                  {L,    LR,   None, L,    L,    None, None},   // from L
                                  {LR,   R,    R,    None, R,    None, None},   // from R
                                  {LR,   LR,   R,    L,    LR,   None, None}};  // from LR
constexpr Row kSharedTable[4] = { {L,    R,    None, None, L,    None, None},   // from None
                                  {L,    LR,   None, L,    L,    None, None},   // from L
                                  {LR,   R,    R,    None, R,    None, None},   // from R
                                  {LR,   LR,   R,    L,    LR,   None, None}};  // from LR
// clang-format on

struct KindCase {
  const char* name;
  K left, right;
  uint8_t mod;
  uint8_t bits[4];  // the shift-state bits of each Side
  const Row* table;
};
const KindCase kKinds[] = {
    {"Shift", K::LeftShift, K::RightShift, kModShift, {0, kLeftShift, kRightShift, kLeftShift | kRightShift}, kShiftTable},
    {"Ctrl", K::LeftCtrl, K::RightCtrl, kModCtrl, {0, kCtrl, kCtrl, kCtrl}, kSharedTable},
    {"Alt", K::LeftAlt, K::RightAlt, kModAlt, {0, kAlt, kAlt, kAlt}, kSharedTable},
};

TEST(ModifierState, EveryStateByEveryEvent) {
  for (const KindCase& kind : kKinds) {
    auto state = [&](int side) {
      ModifierState s;
      if (side & L) s = with({kind.left});
      if (side & R) s.keys |= with({kind.right}).keys;
      return s;
    };
    const E events[kEvents] = {E::press(kind.left), E::press(kind.right), E::release(kind.left),
                                E::release(kind.right), E::report(kind.mod), E::report(0), E::focus_out()};
    for (int from = None; from <= LR; ++from)
      for (int ev = 0; ev < kEvents; ++ev) {
        Side to = kind.table[from][ev];
        ModifierStep s = next(state(from), events[ev]);
        SCOPED_TRACE(std::string(kind.name) + " from " + std::to_string(from) + " event " + std::to_string(ev));
        EXPECT_EQ(s.state, state(to));
        uint8_t before = kind.bits[from], after = kind.bits[to];
        EXPECT_EQ(s.state.held(), after);
        uint8_t set = uint8_t(after & ~before), clear = uint8_t(before & ~after);
        EXPECT_EQ(s.change.has_value(), set || clear);
        if (s.change) {
          EXPECT_EQ(s.change->set, set);
          EXPECT_EQ(s.change->clear, clear);
        }
      }
  }
}

}  // namespace
}  // namespace host::pc_keyboard
