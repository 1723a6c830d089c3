#pragma once
#include "host/terminal/capabilities.h"
#include "host/terminal/input_parser.h"

namespace host::terminal {

// What a terminal's replies to the start-up queries tell.
struct ProbeReplies {
  int kitty_flags = -1;  // the flags reply, -1 when none came before DA1
  int sync_mode = -1;    // the DECRQM state of synchronized output, -1 when none
};
struct ProbeFindings {
  bool kitty_keyboard = false;  // the protocol took: pop the flags again on leaving
  bool kitty_events = false;    // keys come as its sequences (Esc too)
  bool modifier_events = false; // bare modifiers come as events: no stand-in chords
  bool sync_output = false;
};
// Pure: the findings from the replies.
ProbeFindings read_replies(ProbeReplies replies);

// Asks the terminal what it can do and decides once its answers are in.
class Probe {
 public:
  // Kitty flags, then synchronized output, then DA1: every terminal answers
  // DA1, in order, so a missing reply before it means "not supported". Sent
  // after the flags are pushed, so the flags reply tells which ones took.
  static constexpr const char* kQueries = "\x1b[?u\x1b[?2026$p\x1b[c";
  // The flags pushed: every one of the protocol's.
  static constexpr const char* kKittyPush = "\x1b[>31u";
  static constexpr const char* kKittyPop = "\x1b[<u";

  bool decided() const { return decided_; }
  // Time passed while the answers are awaited.
  void elapse(int ms);
  // Once DA1 is in, or has been waited for too long, sets what the replies
  // tell in caps and the parser; true on the one call that decides.
  bool decide(InputParser& parser, Capabilities& caps);
  // Whether replies may still be on their way.
  bool awaiting(const InputParser& parser) const { return !decided_ && !parser.da1_seen(); }

 private:
  bool decided_ = false;
  int waited_ms_ = 0;
};

}  // namespace host::terminal
