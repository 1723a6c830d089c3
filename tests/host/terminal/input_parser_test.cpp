#include "host/terminal/input_parser.h"

#include <gtest/gtest.h>

#include "event_text.h"
#include "host/terminal/keys.h"

namespace host::terminal {
namespace {

using test::parse;

struct Case {
  const char* bytes;
  const char* events;
};

void expect_table(InputParser& p, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(parse(p, {c.bytes}), c.events) << "bytes: " << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(p.timeout_ms(), -1) << "left pending after " << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(InputParser, XtermAndVt220Keys) {
  InputParser p;
  expect_table(p, {
      {"a", "k611E"}, {"A", "k411E"}, {"1", "k3102"}, {"!", "k2102"}, {" ", "k2039"}, {"/", "k2F35"},
      {"\r", "k0D1C"}, {"\t", "k090F"}, {"\x7f", "k080E"}, {"\x08", "k080E"}, {"\n", "k0A1C"},
      {"\x03", "k032E"}, {"\x01", "k011E"}, {"\x1a", "k1A2C"},
      {"\x1b[A", "k0048"}, {"\x1b[B", "k0050"}, {"\x1b[C", "k004D"}, {"\x1b[D", "k004B"},
      {"\x1bOA", "k0048"}, {"\x1bOD", "k004B"},
      {"\x1b[H", "k0047"}, {"\x1b[F", "k004F"}, {"\x1bOH", "k0047"}, {"\x1bOF", "k004F"},
      {"\x1b[1~", "k0047"}, {"\x1b[4~", "k004F"}, {"\x1b[7~", "k0047"}, {"\x1b[8~", "k004F"},
      {"\x1b[2~", "k0052 s^80"}, {"\x1b[3~", "k0053"}, {"\x1b[5~", "k0049"}, {"\x1b[6~", "k0051"},
      {"\x1bOP", "k003B"}, {"\x1bOQ", "k003C"}, {"\x1bOR", "k003D"}, {"\x1bOS", "k003E"},
      {"\x1b[11~", "k003B"}, {"\x1b[14~", "k003E"}, {"\x1b[15~", "k003F"}, {"\x1b[17~", "k0040"},
      {"\x1b[21~", "k0044"}, {"\x1b[23~", "k0085"}, {"\x1b[24~", "k0086"},
      {"\x1b[Z", "k000F"},
  });
}

TEST(InputParser, ModifiedKeysGiveTheirBiosCodes) {
  InputParser p;
  expect_table(p, {
      {"\x1b[1;5P", "k005E"},   // Ctrl+F1
      {"\x1b[1;2Q", "k0055"},   // Shift+F2
      {"\x1b[1;3P", "k0068"},   // Alt+F1
      {"\x1b[1;2R", "k0056"},   // Shift+F3 (not a cursor report)
      {"\x1b[15;2~", "k0058"},  // Shift+F5
      {"\x1b[21;5~", "k0067"},  // Ctrl+F10
      {"\x1b[23;2~", "k0087"},  // Shift+F11
      {"\x1b[24;3~", "k008C"},  // Alt+F12
      {"\x1b[1;5H", "k0077"},   // Ctrl+Home
      {"\x1b[1;3A", "k0098"},   // Alt+Up
      {"\x1b[6;5~", "k0076"},   // Ctrl+PgDn
  });
  EXPECT_EQ(parse(p, {"\x1b[5R"}), "");  // a cursor report
}

TEST(InputParser, AltPrefixAndText) {
  InputParser p;
  expect_table(p, {
      {"\x1bx", "k002D"}, {"\x1bX", "k002D"}, {"\x1b" "1", "k0078"}, {"\x1b-", "k0082"},
      {"\x1b\r", "k001C"}, {"\x1b\x7f", "k000E"},
      {"\xc3\xa9", "k8200"},  // é
      {"\xe2\x96\x91", "kB000"},  // ░ typed
      {"\xe2\x82\xac", "refused"},  // € has no code page 437 glyph
  });
}

TEST(InputParser, LinuxConsoleAndRxvtVariants) {
  InputParser linux_console;
  expect_table(linux_console, {
      {"\x1b[[A", "k003B"}, {"\x1b[[B", "k003C"}, {"\x1b[[E", "k003F"},
      {"\x1b[25~", "k0054"}, {"\x1b[26~", "k0055"}, {"\x1b[34~", "k005B"},  // Shift+F1, F2, F8
      {"\x1b[G", "k004C"},
  });
  // The console sends plain arrows with Ctrl held; its polled state adds it.
  linux_console.set_legacy_mods(kModCtrl);
  EXPECT_EQ(parse(linux_console, {"\x1b[A"}), "k008D");

  InputParser rxvt;
  rxvt.set_rxvt(true);
  expect_table(rxvt, {
      {"\x1b[3$", "k0053"},   // Shift+Del
      {"\x1b[7^", "k0077"},   // Ctrl+Home
      {"\x1b[25~", "k0056"},  // Shift+F3
      {"\x1b[34~", "k005D"},  // Shift+F10
      {"\x1b[23$", "k0087"},  // Shift+F11
      {"\x1bOa", "k008D"},    // Ctrl+Up
      {"\x1b[c", "k004D"},    // Shift+Right
      {"\x1b[11~", "k003B"},
  });
}

TEST(InputParser, StandInChordsRaiseAndDropOneBit) {
  InputParser p;
  p.set_stand_ins(true);
  expect_table(p, {
      {"\x1b[1;5D", "s+02 s-02"}, {"\x1b[1;5C", "s+01 s-01"}, {"\x1b[1;5A", "s+04 s-04"},
      {"\x1b[1;5B", "s+08 s-08"}, {"\x1bl", "s+02 s-02"}, {"\x1br", "s+01 s-01"},
      {"\x1b" "c", "s+04 s-04"}, {"\x1b" "a", "s+08 s-08"}, {"\x1bm", "s^40"},
      {"\x1bx", "k002D"}, {"\x1b[1;2D", "k004B"},
  });
  // Ctrl+Space (NUL) is Caps Lock, the mouse's switch, with no Alt needed.
  EXPECT_EQ(parse(p, {std::string_view("\0", 1)}), "s^40");
  InputParser off;
  expect_table(off, {{"\x1b[1;5D", "k0073"}, {"\x1bl", "k0026"}});
  EXPECT_EQ(parse(off, {std::string_view("\0", 1)}), "k0003");
}

TEST(InputParser, KittyBareModifiers) {
  InputParser p;
  p.set_kitty(true);
  struct Seq {
    std::vector<std::string_view> reads;
    const char* events;
  };
  const Seq cases[] = {
      {{"\x1b[57441;2u", "\x1b[57441;1:3u"}, "s+02 s-02"},  // left Shift
      {{"\x1b[57447;2u", "\x1b[57447;1:3u"}, "s+01 s-01"},  // right Shift
      {{"\x1b[57442;5u", "\x1b[57442;1:3u"}, "s+04 s-04"},  // Ctrl
      {{"\x1b[57443;3u", "\x1b[57443;1:3u"}, "s+08 s-08"},  // Alt
      {{"\x1b[57449;3u", "\x1b[57449;1:3u"}, "s+08 s-08"},  // right Alt
      // kitty 0.26 tells the state before a modifier's own event.
      {{"\x1b[57447u", "\x1b[57447;2:3u"}, "s+01 s-01"},
      {{"\x1b[57441u", "\x1b[57441;2:3u"}, "s+02 s-02"},
      {{"\x1b[57442u", "\x1b[57442;5:3u"}, "s+04 s-04"},
      {{"\x1b[57443u", "\x1b[57443;3:3u"}, "s+08 s-08"},
      {{"\x1b[57442u", "\x1b[57448;5u", "\x1b[57442;5:3u", "\x1b[57448;5:3u"}, "s+04 s-04"},
      {{"\x1b[57442u", "\x1b[99;5u", "\x1b[99;5:3u", "\x1b[57442;5:3u"}, "s+04 k032E s-04"},
      // Caps Lock toggles on its press only, as the BIOS does.
      {{"\x1b[57358;65u", "\x1b[57358;65:3u", "\x1b[57358;1u", "\x1b[57358;1:3u"}, "s^40 s^40"},
      // Both Ctrl keys: the bit drops with the last of them.
      {{"\x1b[57442;5u", "\x1b[57448;5u", "\x1b[57442;5:3u", "\x1b[57448;1:3u"}, "s+04 s-04"},
      // Both Shift keys, told apart.
      {{"\x1b[57441;2u", "\x1b[57447;2u", "\x1b[57441;2:3u", "\x1b[57447;1:3u"}, "s+02 s+01 s-02 s-01"},
      // Ctrl held while typing c: Ctrl-C is a key.
      {{"\x1b[57442;5u", "\x1b[99;5u", "\x1b[99;5:3u", "\x1b[57442;1:3u"}, "s+04 k032E s-04"},
      // A lost release is mended by the next event's modifier field...
      {{"\x1b[57441;2u", "\x1b[97u"}, "s+02 s-02 k611E"},
      // ...and by leaving the window.
      {{"\x1b[57443;3u", "\x1b[O"}, "s+08 s-08"},
  };
  for (const Seq& s : cases) {
    EXPECT_EQ(parse(p, s.reads), s.events) << testing::PrintToString(s.reads);
    EXPECT_EQ(p.held(), 0);
  }
}

TEST(InputParser, KittyKeys) {
  InputParser p;
  p.set_kitty(true);
  expect_table(p, {
      {"\x1b[27u", "k1B01"}, {"\x1b[13u", "k0D1C"}, {"\x1b[9u", "k090F"}, {"\x1b[127u", "k080E"},
      {"\x1b[32u", "k2039"}, {"\x1b[97u", "k611E"}, {"\x1b[97;1:2u", "k611E"}, {"\x1b[97;1:3u", ""},
      {"\x1b[57399u", "k300B"}, {"\x1b[57414u", "k0D1C"}, {"\x1b[57419u", "k0048"},
      {"\x1b[A", "k0048"}, {"\x1b[1;1:3A", ""}, {"\x1b[15~", "k003F"}, {"\x1b[15;1:3~", ""},
      {"\x1b[57376u", ""},  // F13: nothing on the PC
      // F1 to F4 as kitty 0.26 sends them, press and release.
      {"\x1b[P", "k003B"}, {"\x1b[Q", "k003C"}, {"\x1b[R", "k003D"}, {"\x1b[S", "k003E"},
      {"\x1b[1;1:3R", ""}, {"\x1b[12;40R", ""},  // and a cursor report
      {"\x1b[233u", "k8200"},
      {"\x1b[97;65u", "k411E"},  // Caps Lock on, no text field
  });
  // Shift+a in each of its forms: text field, shifted key, bare code.
  EXPECT_EQ(parse(p, {"\x1b[57441;2u", "\x1b[97;2;65u", "\x1b[97:65;2u", "\x1b[97;2u", "\x1b[57441;1:3u"}),
            "s+02 k411E k411E k411E s-02");
}

TEST(InputParser, LoneEscAndTheTimeout) {
  InputParser p;
  std::vector<InputEvent> out;
  p.feed("\x1b", out);
  EXPECT_EQ(p.timeout_ms(), 35);
  p.elapse(34, out);
  EXPECT_EQ(test::describe(out), "");
  EXPECT_EQ(p.timeout_ms(), 1);
  p.elapse(1, out);
  EXPECT_EQ(test::describe(out), "k1B01");
  EXPECT_EQ(p.timeout_ms(), -1);

  EXPECT_EQ(parse(p, {"\x1b", "x"}), "k002D") << "a key within the timeout is Alt+key";
  EXPECT_EQ(parse(p, {"\x1b"}, 35) + "|" + parse(p, {"x"}), "k1B01|k782D") << "after it, Esc then the key";
  EXPECT_EQ(parse(p, {"\x1b\x1b"}, 35), "k1B01 k1B01");

  // A sequence in progress waits longer; one that never ends is dropped.
  p.feed("\x1b[", out);
  EXPECT_EQ(p.timeout_ms(), InputParser::kSequenceTimeoutMs);
  EXPECT_EQ(parse(p, {}, InputParser::kSequenceTimeoutMs), "k001A");  // Alt+[
  EXPECT_EQ(parse(p, {"\x1b[1;"}, InputParser::kSequenceTimeoutMs) + "|" + parse(p, {"a"}), "|k611E");

  // With the kitty protocol Esc is a sequence of its own: a lone byte waits longer.
  InputParser k;
  k.set_kitty(true);
  k.feed("\x1b", out);
  EXPECT_EQ(k.timeout_ms(), InputParser::kSequenceTimeoutMs);
}

TEST(InputParser, SplitReads) {
  InputParser p;
  const std::vector<std::string_view> splits[] = {
      {"\x1b", "[A"}, {"\x1b[", "A"}, {"\x1b[1", "5~"}, {"\x1b[15", ";2~"}, {"\x1bO", "P"},
      {"\x1b[<0;1", "0;5M"}, {"\xc3", "\xa9"}, {"\x1b[[", "A"}, {"\x1b[M", " *%"},
  };
  const char* expected[] = {"k0048", "k0048", "k003F", "k0058", "k003B", "m9,4:0+", "k8200", "k003B", "m9,4:0+"};
  for (size_t i = 0; i < std::size(splits); ++i) {
    std::vector<InputEvent> out;
    p.feed(splits[i][0], out);
    EXPECT_TRUE(out.empty()) << i;
    p.elapse(10, out);  // a slow link, still within the timeout
    p.feed(splits[i][1], out);
    EXPECT_EQ(test::describe(out), expected[i]) << i;
  }
}

TEST(InputParser, GarbageIsDroppedAndNothingSticks) {
  InputParser p;
  const char* garbage[] = {
      "\x1b[999999999999999~", "\x1b[?1;2;3;4;5;6x", "\x1b[57999u", "\xff", "\x80\x81",
      "\x1b[>1;2c", "\x1b[12;3\x7f",  "\xc3(", "\x1b[200~", "\x1b[;;;;u", "\x1b[<;;M",
  };
  for (const char* g : garbage) {
    std::vector<InputEvent> out;
    p.feed(g, out);
    p.elapse(InputParser::kSequenceTimeoutMs, out);
    EXPECT_EQ(parse(p, {"q"}), "k7110") << "after " << testing::PrintToString(std::string(g));
  }
  // A sequence that never ends is cut off instead of swallowing all input.
  std::string endless = "\x1b[" + std::string(200, '1');
  std::vector<InputEvent> out;
  p.feed(endless, out);
  p.feed("~q", out);
  EXPECT_EQ(test::describe(out), "k7110");
}

// Past its length limit a sequence is skipped up to its final byte, or up to
// the wait when none comes; however the bytes were split, the key typed after
// it comes through.
TEST(InputParser, AnOverLongSequenceEndsAtItsFinalByteOrAtTheWait) {
  const std::string over_long[] = {
      "\x1b[" + std::string(70, '1'),
      "\x1b[?" + std::string(40, '9') + std::string(30, ' '),  // into its intermediates
      "\x1bO" + std::string(70, '1'),
  };
  for (const std::string& seq : over_long) {
    for (size_t cut : {size_t(1), size_t(30), InputParser::kMaxSequence, seq.size() - 1}) {
      SCOPED_TRACE(testing::PrintToString(seq) + " cut at " + std::to_string(cut));
      std::string_view head = std::string_view(seq).substr(0, cut), tail = std::string_view(seq).substr(cut);
      InputParser p;
      EXPECT_EQ(parse(p, {head, tail, "~q"}), "k7110");
      EXPECT_EQ(parse(p, {head, tail}, InputParser::kSequenceTimeoutMs) + "|" + parse(p, {"q"}), "|k7110");
      EXPECT_EQ(p.timeout_ms(), -1);
    }
  }
}

TEST(InputParser, MouseReports) {
  InputParser p;
  expect_table(p, {
      {"\x1b[<0;10;5M", "m9,4:0+"}, {"\x1b[<0;10;5m", "m9,4:0-"}, {"\x1b[<2;1;1M", "m0,0:1+"},
      {"\x1b[<1;3;3M", "m2,2:2+"},  {"\x1b[<35;12;5M", "m11,4"},   {"\x1b[<32;11;5M", "m10,4"},
      {"\x1b[<64;12;5M", "m11,4"},  {"\x1b[<16;2;2M", "m1,1:0+"},
      {"\x1b[M *%", "m9,4:0+"},     {"\x1b[M#*%", "m9,4:0-"},
  });
}

TEST(InputParser, StartUpReplies) {
  InputParser p;
  EXPECT_EQ(parse(p, {"\x1b[?31u\x1b[?2026;2$y\x1b[?62;22c"}), "");
  EXPECT_EQ(p.kitty_flags_reply(), 31);
  EXPECT_TRUE(p.kitty_reply_before_da1());
  EXPECT_EQ(p.sync_mode_reply(), 2);
  EXPECT_TRUE(p.da1_seen());

  InputParser plain;
  EXPECT_EQ(parse(plain, {"\x1b[?1;2c", "\x1b[?0u"}), "");
  EXPECT_FALSE(plain.kitty_reply_before_da1());
  EXPECT_EQ(plain.sync_mode_reply(), -1);
}

TEST(KeyTables, KittyTableIsSorted) { EXPECT_TRUE(kitty_table_sorted()); }

}  // namespace
}  // namespace host::terminal
