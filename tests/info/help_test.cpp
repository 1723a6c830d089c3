#include "info/help.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "info_fixture.h"
#include "ui/draw.h"

namespace kob {
namespace {

using test::kWinBottom;
using test::kWinCols;
using test::kWinLeft;
using test::kWinRight;
using test::kWinTop;
using test::Step;
using test::TestMachine;
using test::WatchedInput;
using test::WindowShot;
namespace keys = test::keys;

// One text of the page: window column and row, colour, text.
struct Text {
  int col, row;
  u8 attr;
  std::string text;
};

const std::vector<Text>& page() {
  static const std::vector<Text> p = {
      {2, 1, 14, "                 * * * H E L P * * *"},
      {2, 2, 12, "                  CTRL SWITCH MENU"},
      {2, 3, 9, "F1  HELP    THIS MENU.    | F1  ARCHIVE    ....A   "},
      {2, 4, 9, "F2  DRIVE   CHANGE DRIVE. | F2  UNARCH     .....   "},
      {2, 5, 9, "F3  RENAME  RENAME FILES. | F3  HIDE       .H...   "},
      {2, 6, 9, "F4  DELETE  DELETE FILES. | F4  UNHIDE     .....   "},
      {2, 7, 9, "F5  MKDIR   MAKE DIR.     | F5  PROTECT    ...P.   "},
      {2, 8, 9, "F6  RMDIR   REMOVE DIR.   | F6  UNPROTECT  .....   "},
      {2, 9, 9, "F7  COPY    COPY FILES.   | F7  SYSTEM     ..S..   "},
      {2, 10, 9, "F8  DISK    INFO.         | F8  UNSYSTEM   .....   "},
      {2, 11, 9, "F9  PRINT   PRINT FILES   | F9  SAVE DIR   LIST.DIR"},
      {2, 12, 9, "F10 OSHELL  STAY RESIDENT.| F10 CHANGE DATE/TIME.  "},
      {2, 14, 9, "Right SHIFT Mem dir ,Left SHIFT  change dir."},
      {2, 15, 9, "CAP LOCK Mouse on/off,Button right=ENTER left=<ESC>"},
      {2, 16, 9, "ALT Switch color,  ESC Return to dos."},
      {2, 17, 9, "ENTER Execute file or view file"},
      {11, 18, 9, "Move \x18 \x19 \x1a \x1b"},
      {19, 20, 13, "KOB Version 3.0"},
      {21, 21, 13, "PROPRAM BY"},
  };
  return p;
}

// Fills the screen with a pattern, so that cells the help leaves alone show.
void paint(Kob& k) {
  char row[81];
  for (int r = 1; r <= 25; ++r) {
    for (int c = 0; c < 80; ++c) row[c] = char('a' + (r + c) % 26);
    row[80] = 0;
    put_text_direct(k, 1, r, 0x70, row);
  }
}

// The screen column of the initials' R (window column help_drift + 34), or 0
// when they are not on row 21; "PROPRAM BY" ends before window column 31.
int initials_at(const TestMachine& m) {
  for (int c = kWinLeft + 30; c <= kWinRight; ++c)
    if (m.ch(c, kWinTop + 20) == 'R') return c;
  return 0;
}

// What the program shows at each poll of a help screen run.
struct HelpRun {
  TestMachine m;
  std::vector<int> column{0};  // by poll, from 1
  std::vector<size_t> beeps{0};
  std::vector<WindowShot> shots;  // at the polls asked for
  std::vector<int> shot_polls;

  HelpRun() {
    screen_init(m.k());
    paint(m.k());
  }

  void run(const std::vector<Step>& steps) {
    WatchedInput watch(m.hw.input, [this](int poll) {
      column.push_back(initials_at(m));
      beeps.push_back(m.hw.audio.tones.size());
      for (int p : shot_polls)
        if (p == poll) shots.push_back(WindowShot::of(m));
    });
    m.k().host.input = &watch;
    for (const Step& s : steps) m.hw.input.add(s);
    show_help(m.k());
    m.k().host.input = &m.hw.input;
  }
  int polls() const { return int(column.size()) - 1; }
};

void expect_window_cleared(const TestMachine& m, u8 attr) {
  for (int r = kWinTop; r <= kWinBottom; ++r)
    for (int c = kWinLeft; c <= kWinRight; ++c) {
      ASSERT_EQ(m.ch(c, r), ' ') << c << "," << r;
      ASSERT_EQ(m.attr(c, r), attr) << c << "," << r;
    }
}

void expect_full_screen_window(Kob& k) {
  TextInfo t = text_info(k);
  EXPECT_EQ(t.winleft, 1);
  EXPECT_EQ(t.wintop, 1);
  EXPECT_EQ(t.winright, 80);
  EXPECT_EQ(t.winbottom, 25);
}

TEST(HelpTest, PageCellForCellAndAWaitingKeyEndsTheAnimationAtOnce) {
  HelpRun run;
  run.m.k().pc.keyboard.press({'x', 0x2D});  // waiting before the page is drawn; not a closing key
  run.shot_polls = {1};
  run.run({keys::enter()});

  ASSERT_EQ(run.shots.size(), 1u);
  const WindowShot& s = run.shots[0];
  std::vector<std::string> chars(22, std::string(kWinCols, ' '));
  std::vector<std::vector<u8>> attrs(22, std::vector<u8>(kWinCols, 0x09));
  for (const Text& t : page())
    for (size_t i = 0; i < t.text.size(); ++i) {
      chars[t.row][t.col - 1 + i] = t.text[i];
      attrs[t.row][t.col - 1 + i] = t.attr;
    }
  for (int r = 1; r <= 21; ++r) {
    SCOPED_TRACE("window row " + std::to_string(r));
    EXPECT_EQ(s.chars[r], chars[r]);
    EXPECT_EQ(s.attrs[r], attrs[r]);
  }
  // Around the window the screen is as it was.
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(run.m.attr(c, kWinTop - 1), 0x70);
    EXPECT_EQ(run.m.attr(c, kWinBottom + 1), 0x70);
  }
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(run.m.attr(kWinLeft - 1, r), 0x70);
    EXPECT_EQ(run.m.attr(kWinRight + 1, r), 0x70);
  }

  // The animation never drew; the x was taken by the closing wait and ignored.
  for (int p = 1; p <= run.polls(); ++p) EXPECT_EQ(run.column[p], 0) << "poll " << p;
  EXPECT_TRUE(run.m.hw.audio.tones.empty());
  EXPECT_EQ(run.polls(), 1);
  EXPECT_TRUE(run.m.hw.input.finished());
  EXPECT_FALSE(run.m.k().pc.keyboard.has_key());
  expect_window_cleared(run.m, 0x0D);  // in the colour of the credit, current then
  expect_full_screen_window(run.m.k());
}

TEST(HelpTest, OtherKeysAreIgnoredUntilEscEnterOrSpace) {
  for (const Step& closing : {keys::esc(), keys::enter(), keys::space()}) {
    SCOPED_TRACE(int(closing.event.ch));
    HelpRun run;
    run.run({Step::idle(150), keys::ch('x'), Step::idle(5), keys::F(2), keys::ch('q'), closing});
    // 150 passes drew; the x ended the animation, which moved no more.
    EXPECT_EQ(run.column[151], 53);
    for (int p = 152; p <= run.polls(); ++p) EXPECT_EQ(run.column[p], 53) << "poll " << p;
    EXPECT_EQ(run.polls(), 150 + 1 + 5 + 1 + 1 + 1);
    EXPECT_TRUE(run.m.hw.input.finished());
    expect_window_cleared(run.m, run.m.attr(kWinLeft, kWinTop));
    expect_full_screen_window(run.m.k());
  }
}

// Passes to the finale: 11 steps of 100 passes to the first beep, then 13
// steps before each of the 300 others, at 100 - beeps passes a step but at
// least one: 99 + 98 + ... + 2 = 4949 passes a step for beeps 1 to 98, one
// pass for beeps 99 to 300.
constexpr int kFinalePass = 11 * 100 + 13 * (4949 + 202);

TEST(HelpTest, AnimationStepsBeepsAndFinale) {
  HelpRun run;
  // Each of the finale's 20 flashes stays on screen for its moment: here one
  // poll each, the clock moving on by that moment.
  std::vector<Step> script{Step::idle(kFinalePass)};
  for (int i = 0; i < 20; ++i) {
    script.push_back(Step::clock(1000));
    script.push_back(Step::idle());
    run.shot_polls.push_back(kFinalePass + 1 + i);
  }
  script.push_back(keys::enter());
  run.shot_polls.insert(run.shot_polls.begin(), kFinalePass);
  run.run(script);
  const auto& col = run.column;  // at poll p: after p - 1 passes
  const auto& tones = run.m.hw.audio.tones;

  // Start at drift 0; the first step comes with the 100th pass.
  EXPECT_EQ(col[1], 0);
  for (int p = 2; p <= 100; ++p) ASSERT_EQ(col[p], 52) << "poll " << p;
  EXPECT_EQ(col[101], 53);
  EXPECT_EQ(col[200], 53);
  EXPECT_EQ(col[201], 54);

  // The first beep at the right end (drift 11, pass 1100), the second at the
  // left end (drift -2) after 13 steps of 99 passes.
  EXPECT_EQ(run.beeps[1100], 0u);
  EXPECT_EQ(run.beeps[1101], 1u);
  EXPECT_EQ(col[1101], 63);
  EXPECT_EQ(col[1101 + 99], 62);
  EXPECT_EQ(run.beeps[1100 + 13 * 99], 1u);
  EXPECT_EQ(run.beeps[1101 + 13 * 99], 2u);
  EXPECT_EQ(col[1101 + 13 * 99], 50);

  // From the 100th beep on, every pass is a step.
  int first100 = 0;
  for (int p = 1; p <= run.polls() && !first100; ++p)
    if (run.beeps[p] == 100) first100 = p;
  ASSERT_GT(first100, 0);
  EXPECT_NE(col[first100 - 1], col[first100]);
  for (int p = first100; p < kFinalePass; ++p) ASSERT_EQ(std::abs(col[p + 1] - col[p]), 1) << "poll " << p;

  // The 301st beep comes in the last pass and sets off the finale at once:
  // the initials are not drawn again, the window holds one random background.
  EXPECT_EQ(run.beeps[kFinalePass], 300u);
  EXPECT_NE(col[kFinalePass], 0);
  EXPECT_EQ(run.beeps[kFinalePass + 1], 301u);
  EXPECT_EQ(col[kFinalePass + 1], 0);
  // Each flash is a frame of its own: the whole window in one random background.
  ASSERT_EQ(run.shots.size(), 21u);
  std::set<u8> backgrounds;
  for (size_t i = 1; i < run.shots.size(); ++i) {
    const WindowShot& shown = run.shots[i];
    const u8 attr = shown.attr(1, 1);
    EXPECT_EQ(attr & 0x0F, 0x0F);
    backgrounds.insert(attr);
    for (int r = 1; r <= 21; ++r) {
      EXPECT_EQ(shown.chars[r], std::string(kWinCols, ' '));
      for (int c = 1; c <= kWinCols; ++c) ASSERT_EQ(shown.attr(c, r), attr) << "flash " << i;
    }
  }
  EXPECT_GT(backgrounds.size(), 1u) << "the flashes are seen one after another";
  const u8 flash = run.shots.back().attr(1, 1);
  for (int p = kFinalePass + 1; p <= run.polls(); ++p) ASSERT_EQ(run.beeps[p], 301u);
  EXPECT_TRUE(run.m.hw.input.finished());
  expect_window_cleared(run.m, flash);
  expect_full_screen_window(run.m.k());

  // Right-end beeps at 20 to 119 Hz, left-end ones at 100 Hz, each one unit long.
  ASSERT_EQ(tones.size(), 301u);
  for (size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE("beep " + std::to_string(i + 1));
    if (i % 2 == 0) {
      EXPECT_GE(tones[i].freq, 20);
      EXPECT_LE(tones[i].freq, 119);
    } else {
      EXPECT_EQ(tones[i].freq, 100);
    }
    EXPECT_DOUBLE_EQ(tones[i].length, 1.0);
  }
}

}  // namespace
}  // namespace kob
