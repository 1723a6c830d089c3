#include "host/terminal/probe.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

TEST(Probe, WhatTheRepliesTell) {
  struct Case {
    int flags, sync;
    bool kitty, kitty_events, modifier_events, sync_output;
  };
  const Case cases[] = {
      {-1, -1, false, false, false, false},  // no replies before DA1
      {0, 0, false, false, false, false},    // the protocol known, no flag taken; mode unknown
      {31, 2, true, true, true, true},       // every flag we pushed
      {1, 1, true, true, false, true},       // keys told apart, no release events
      {10, 3, true, false, true, true},      // events and every key as an escape
      {8, 4, true, false, false, false},     // release events missing; 4: permanently reset
  };
  for (const Case& c : cases) {
    ProbeFindings f = read_replies({c.flags, c.sync});
    EXPECT_EQ(f.kitty_keyboard, c.kitty) << c.flags;
    EXPECT_EQ(f.kitty_events, c.kitty_events) << c.flags;
    EXPECT_EQ(f.modifier_events, c.modifier_events) << c.flags;
    EXPECT_EQ(f.sync_output, c.sync_output) << c.sync;
  }
}

// A terminal that never answers DA1 is decided for after a while, as one
// without any of the extensions.
TEST(Probe, GivesUpOnALostReply) {
  InputParser parser;
  Capabilities caps;
  caps.sync_output = true;
  Probe probe;
  probe.elapse(1000);
  EXPECT_FALSE(probe.decide(parser, caps));
  EXPECT_TRUE(probe.awaiting(parser));
  probe.elapse(1000);
  EXPECT_TRUE(probe.decide(parser, caps));
  EXPECT_FALSE(probe.decide(parser, caps));  // once only
  EXPECT_FALSE(caps.sync_output);
  EXPECT_FALSE(caps.kitty_keyboard);
}

TEST(Probe, AFlagsReplyAfterDa1IsNotBelieved) {
  InputParser parser;
  std::vector<InputEvent> out;
  parser.feed("\x1b[?62c\x1b[?31u", out);
  Capabilities caps;
  Probe probe;
  EXPECT_TRUE(probe.decide(parser, caps));
  EXPECT_FALSE(caps.kitty_keyboard);
  EXPECT_FALSE(parser.kitty());
}

}  // namespace
}  // namespace host::terminal
