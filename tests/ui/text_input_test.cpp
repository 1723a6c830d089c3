/*
 * Checks read_line and read_number on a scripted machine. Each test queues its key steps first,
 * then calls the reader, which takes them in order, and afterwards compares the result, the cells,
 * the cursor or the tones with what is expected. The rows around the window are filled with '#',
 * so a cell that the reader blanks or echoes into stands out. Where a script holds no ending key,
 * the reader runs out of steps and ScriptEnded stops it, which leaves the screen as it was in the
 * middle of the input.
 */
#include "ui/text_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/machine.h"
#include "ui/draw.h"

namespace kob {
namespace {

using test::Step;
using test::TestMachine;
namespace keys = test::keys;

std::vector<Step> typed(const std::string& s) {
  std::vector<Step> out;
  for (char c : s) out.push_back(c == '\r' ? keys::enter() : keys::ch(c));
  return out;
}

// A window like the dialog's over cells that show what gets blanked.
void prepare(TestMachine& m) {
  set_text_mode(m.k(), 3);
  // 34 marks from column 30 reach column 63, past both window edges (33 and 59), so a write
  // outside the window shows too.
  for (int r = 13; r <= 15; ++r) put_text_direct(m.k(), 30, r, 0x4F, "##################################");
  set_window(m.k(), 33, 13, 59, 15);
  set_colors(m.k(), 15, 0);
  move_cursor(m.k(), 1, 2);
}

void feed(TestMachine& m, const std::vector<Step>& steps) {
  for (const Step& s : steps) m.hw.input.add(s);
}

class TextInputTest : public ::testing::Test {
 protected:
  void SetUp() override { prepare(m); }
  TestMachine m;
};

// Where the field fits the window, shown ends with the first untouched '#' after it. An empty
// shown skips the cell check: 30 characters are more than one row of the 27-column window holds.
struct LineCase {
  const char* what;
  std::vector<Step> keys;
  int field;
  std::string text;     // the buffer afterwards
  std::string shown;    // the field's cells afterwards, from window column 1
};

TEST_F(TextInputTest, ReadLineCases) {
  const std::vector<LineCase> cases = {
      {"Enter at once gives the empty text", {keys::enter()}, 13, "", "             #"},
      {"a full field ends without Enter", typed("ab"), 2, "ab", "ab#"},
      {"Esc wipes what was typed; later keys start over",
       {keys::ch('a'), keys::ch('b'), keys::ch('c'), keys::esc(), keys::ch('x'), keys::ch('y'), keys::enter()},
       13, "xy", "xy           #"},
      {"Backspace with nothing typed changes nothing",
       {keys::backspace(), keys::ch('q'), keys::enter()}, 5, "q", "q    #"},
      {"Backspace takes back one character",
       {keys::ch('a'), keys::ch('b'), keys::backspace(), keys::ch('c'), keys::enter()}, 5, "ac", "ac   #"},
      {"function, cursor and control keys are ignored",
       {keys::F(1), keys::up(), keys::ch('\t'), Step::key(127), keys::ch('z'), keys::enter()},
       5, "z", "z    #"},
      {"the code page's upper half goes in as typed: caf\x82 is caf\xc3\xa9",
       {keys::ch('c'), keys::ch('a'), keys::ch('f'), Step::key(0x82), Step::key(0xE0), keys::enter()},
       30, "caf\x82\xe0", "caf\x82\xe0 "},
      {"30 characters end the input on the 30th",
       typed("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), 30, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine fresh;  // each case on a machine of its own
    prepare(fresh);
    feed(fresh, c.keys);
    char buf[64];
    memset(buf, 'Z', sizeof buf);
    read_line(fresh.k(), buf, c.field);
    EXPECT_EQ(std::string(buf), c.text);
    // The terminator lands at index field at the latest: a full field of 2 uses buf[0] to buf[2],
    // so buf[3] must still hold the fill.
    EXPECT_EQ(buf[c.field + 1], 'Z') << "wrote past the field";
    EXPECT_TRUE(fresh.hw.input.finished()) << "keys left over";
    if (!c.shown.empty()) {
      EXPECT_EQ(fresh.text(33, 14, int(c.shown.size())), c.shown);
    }
  }
}

// A character the code page lacks never reaches the line: the input layer
// refuses it with the error tone, and the typing goes on.
TEST_F(TextInputTest, ARefusedCharacterSoundsTheErrorToneAndTypesNothing) {
  feed(m, {keys::ch('a'), Step::refused(), keys::ch('b'), keys::enter()});
  char buf[16];
  read_line(m.k(), buf, 13);
  EXPECT_STREQ(buf, "ab");
  ASSERT_EQ(m.hw.audio.tones.size(), 1u);
  EXPECT_EQ(m.hw.audio.tones[0].freq, 100);
  EXPECT_GT(m.hw.audio.tones[0].length, 0);
}

TEST_F(TextInputTest, ReadLineBlanksTheFieldInTheCurrentColoursAndEndsWithALineBreak) {
  set_colors(m.k(), 14, 1);
  move_cursor(m.k(), 20, 1);  // 8 cells left to the window's edge at column 59
  // Esc with nothing typed erases no cell, so the blanks come from the fill at the start of
  // read_line alone.
  feed(m, {keys::esc(), keys::enter()});
  char buf[14];
  read_line(m.k(), buf, 13);
  EXPECT_EQ(m.text(52, 13, 9), "        #");  // blanked up to the edge, not past it
  EXPECT_EQ(m.attr(52, 13), 0x1E);
  EXPECT_EQ(m.attr(60, 13), 0x4F);
  // The final line break goes to standard output: column 1 of the next screen line.
  EXPECT_EQ(text_info(m.k()).cury, 2);
  EXPECT_EQ(m.k().pc.video.cursor_col(), 0);
}

TEST_F(TextInputTest, ReadLineEscErasesTheEchoedCells) {
  // Three echoes put the cursor at column 4; Esc goes back by the typed count to column 1 and
  // blanks columns 1 to 3.
  feed(m, {keys::ch('a'), keys::ch('b'), keys::ch('c'), keys::esc()});
  char buf[14];
  EXPECT_THROW(read_line(m.k(), buf, 13), host::headless::ScriptEnded);
  EXPECT_EQ(m.text(33, 14, 4), "    ");
  EXPECT_EQ(cursor_column(m.k()), 1);
}

struct NumberCase {
  const char* keys;  // '\r' is Enter, 'E' Esc, 'B' Backspace
  i16 value;
};

// At most six characters are taken, Enter included, and the sixth never counts, so "-32768" gives
// -3276. Parsing stops at the first non-digit after one leading minus, so "12-3" gives 12. The
// result keeps its low 16 bits: 99999 - 131072 = -31073.
TEST_F(TextInputTest, ReadNumberCases) {
  const std::vector<NumberCase> cases = {
      {"\r", 0},        {"-\r", 0},        {"12-3\r", 12},    {"--5\r", 0},
      {"-9999\r", -9999}, {"123456", 12345}, {"99999\r", -31073}, {"1a2Ex\r", 12},
      {"12B\r", 1},     {"B7\r", 7},       {"32767\r", 32767}, {"-3276\r", -3276}, {"-32768", -3276},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine fresh;
    prepare(fresh);
    for (const char* p = c.keys; *p; ++p) {
      if (*p == 'E') fresh.hw.input.add(keys::esc());
      else if (*p == 'B') fresh.hw.input.add(keys::backspace());
      else if (*p == '\r') fresh.hw.input.add(keys::enter());
      else fresh.hw.input.add(keys::ch(*p));
    }
    EXPECT_EQ(read_number(fresh.k()), c.value);
    EXPECT_TRUE(fresh.hw.input.finished()) << "keys left over";
  }
}

// read_number does not blank its field beforehand, so the third cell keeps its '#'. The 3 lands in
// the cell that Backspace freed, and x is neither echoed nor moves the cursor.
TEST_F(TextInputTest, ReadNumberEchoesAndErases) {
  feed(m, {keys::ch('1'), keys::ch('2'), keys::backspace(), keys::ch('x'), keys::ch('3')});
  EXPECT_THROW(read_number(m.k()), host::headless::ScriptEnded);
  EXPECT_EQ(m.text(33, 14, 3), "13#");
  EXPECT_EQ(cursor_column(m.k()), 3);
}

TEST_F(TextInputTest, ReadNumberEchoesTheSixthCharacterWithoutUsingIt) {
  feed(m, {keys::ch('1'), keys::ch('2'), keys::ch('3'), keys::ch('4'), keys::ch('5'), keys::ch('6')});
  EXPECT_EQ(read_number(m.k()), 12345);
  EXPECT_EQ(m.text(33, 14, 7), "123456#");
}

}  // namespace
}  // namespace kob
