#include "host/terminal/probe.h"

namespace host::terminal {
namespace {

// How long to wait for the DA1 reply before taking it as lost.
constexpr int kGiveUpMs = 2000;

// The protocol's flags: keys told apart from text, press/repeat/release
// events, every key as a sequence.
constexpr int kDisambiguate = 1, kEventTypes = 2, kAllKeysAsEscapes = 8;
// The states DECRQM reports for a mode it knows (set, reset, permanently set).
constexpr int kFirstKnownState = 1, kLastKnownState = 3;

}  // namespace

ProbeFindings read_replies(ProbeReplies r) {
  ProbeFindings f;
  f.kitty_keyboard = r.kitty_flags > 0;
  f.kitty_events = r.kitty_flags > 0 && (r.kitty_flags & kDisambiguate);
  // Bare modifiers need every key as an escape and release events.
  constexpr int kModifierFlags = kEventTypes | kAllKeysAsEscapes;
  f.modifier_events = r.kitty_flags > 0 && (r.kitty_flags & kModifierFlags) == kModifierFlags;
  f.sync_output = r.sync_mode >= kFirstKnownState && r.sync_mode <= kLastKnownState;
  return f;
}

void Probe::elapse(int ms) {
  if (!decided_) waited_ms_ += ms;
}

bool Probe::decide(InputParser& parser, Capabilities& caps) {
  if (decided_) return false;
  if (!parser.da1_seen() && waited_ms_ < kGiveUpMs) return false;
  decided_ = true;
  ProbeReplies replies;
  replies.kitty_flags = parser.kitty_reply_before_da1() ? parser.kitty_flags_reply() : -1;
  replies.sync_mode = parser.sync_mode_reply();
  ProbeFindings f = read_replies(replies);
  caps.kitty_keyboard = f.kitty_keyboard;
  caps.sync_output = f.sync_output;
  parser.set_kitty(f.kitty_events);
  if (f.modifier_events) parser.set_stand_ins(false);
  return true;
}

}  // namespace host::terminal
