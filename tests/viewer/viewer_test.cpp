#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/dialog.h"
#include "platform/console.h"
#include "support/machine.h"
#include "viewer/paging.h"

namespace kob {
namespace {

using host::headless::ScriptEnded;
using test::Step;
using test::TestMachine;
namespace keys = test::keys;

// The letter pattern that tells every position of a file apart from its neighbours.
std::string letters(int n, int from = 0) {
  std::string s;
  // The pattern follows the absolute position, so letters(80, 1717) equals 80 bytes cut from a
  // longer run at 1717. As 80 is no multiple of 26, neighbouring rows differ as well.
  for (int i = from; i < from + n; ++i) s += char('A' + i % 26);
  return s;
}

std::string repeat(const std::string& part, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += part;
  return s;
}

// Takes at most 80 characters: the size is unsigned, so a longer string would make the count of
// blanks wrap round.
std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// A machine whose listing holds one entry, selected, for a file of the given content.
struct Viewing {
  explicit Viewing(const std::string& content, const char* name = "A.TXT") {
    m.disk.write(name, content);
    set_text_mode(m.k(), 3);
    select(name);
  }
  void select(const char* name) { m.list_one(name); }
  // Views until the script runs out; true when the viewer returned by itself.
  bool view(std::initializer_list<Step> steps) {
    m.script(steps);
    // The exception comes out of the viewer's own request for input, so false means that it was
    // still waiting for a key.
    try {
      view_file(m.k());
      return true;
    } catch (const ScriptEnded&) {
      return false;
    }
  }
  // The page rows 1 to 22 (screen rows 3 to 24).
  std::string page_row(int r) const { return m.row(r + 2); }
  std::string status() const { return m.text(30, 25, 51); }
  bool open_streams() {
    for (const Stream& s : m.k().streams)
      if (s.in_use) return true;
    return false;
  }
  TestMachine m;
};

// Padded to the full 51 cells, so that remains of a longer status would fail the comparison.
std::string status_text(int page, long bytes) {
  std::string s = "Page:" + std::to_string(page) + "  Bytes:" + std::to_string(bytes);
  return s + std::string(51 - s.size(), ' ');
}

// One file and the page expected after some keys. The bytes field is where the last full page
// ended, so it stays 0 while the whole file fits on one page. A status_attr of 0x0D marks a full
// page, 0x0F the page shown at the end of the file.
struct PageCase {
  const char* what;
  std::string content;
  int keys_before;                 // page keys pressed before the page is looked at
  std::vector<std::string> rows;   // page rows from the top; all others blank
  int page;
  long bytes;
  u8 status_attr;
};

// Named by its description in test output, not by its bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class PageTest : public testing::TestWithParam<PageCase> {};

TEST_P(PageTest, ShowsThePageAndItsStatus) {
  const PageCase& c = GetParam();
  Viewing v(c.content);
  // These keys are queued ahead of the empty script, so the run stops at the first read after them
  // and leaves the wanted page on the screen.
  for (int i = 0; i < c.keys_before; ++i) v.m.hw.input.add(keys::ch('x'));
  EXPECT_FALSE(v.view({})) << "the viewer waits for a key on the page";
  for (int r = 1; r <= 22; ++r) {
    std::string want = padded(size_t(r - 1) < c.rows.size() ? c.rows[size_t(r - 1)] : "");
    ASSERT_EQ(v.page_row(r), want) << "page row " << r << "\n" << v.m.screen();
  }
  // The viewer changes only the character bytes of the cleared cells, so 0x0F has to hold under
  // control characters too.
  for (int r = 3; r <= 24; ++r)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(v.m.attr(col, r), 0x0F) << col << "," << r;
  EXPECT_EQ(v.status(), status_text(c.page, c.bytes));
  EXPECT_EQ(v.m.text(1, 25, 29), std::string(29, ' '));
  EXPECT_EQ(v.m.attr(30, 25), c.status_attr);
}

std::vector<std::string> rows_of(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size(); i += 80) out.push_back(s.substr(i, 80));
  return out;
}

std::vector<std::string> numbered(const char* prefix, int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(prefix + std::to_string(100 + i).substr(1));
  return out;
}

std::string lines(const char* prefix, int n) {
  std::string s;
  for (const std::string& r : numbered(prefix, n)) s += r + "\n";
  return s;
}

// Every byte value once: only LF, CR and tab are not shown as themselves.
std::string all_bytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += char(b);
  return s;
}
// LF is byte 10 and ends the first row after ten cells. The other 245 bytes start on row 2 and
// take rows of 80, 80, 80 and 5.
std::vector<std::string> all_bytes_rows() {
  std::string first, rest;
  for (int b = 0; b < 10; ++b) first += b == 9 ? ' ' : char(b);
  for (int b = 11; b < 256; ++b) rest += b == 13 ? ' ' : char(b);
  std::vector<std::string> out{first};
  for (const std::string& r : rows_of(rest)) out.push_back(r);
  return out;
}

// With 22 short lines the page ends at 89: 88 bytes of lines and the byte that finds the page
// full. An LF in that place is used up, while another character becomes the first cell of the next
// page.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PageTest,
    testing::Values(
        PageCase{"empty", "", 0, {}, 0, 0, 0x0F},
        PageCase{"exactly 1760 bytes: one page, shown at the end", letters(1760), 0, rows_of(letters(1760)), 0, 0,
                 0x0F},
        PageCase{"1761 bytes, first page", letters(1761), 0, rows_of(letters(1760)), 1, 1761, 0x0D},
        PageCase{"1761 bytes, the last byte alone", letters(1761), 1, {letters(1, 1760)}, 1, 1761, 0x0F},
        PageCase{"row 22 ends in LF: the next byte opens the next page", lines("L", 22) + "NEXT", 1, {"NEXT"}, 1,
                 22 * 4 + 1, 0x0F},
        PageCase{"a second LF after row 22 leaves no empty row", lines("L", 22) + "\nNEXT", 1, {"NEXT"}, 1,
                 22 * 4 + 1, 0x0F},
        PageCase{"22 lines fill the first page", lines("L", 22) + "\nNEXT", 0, numbered("L", 22), 1, 22 * 4 + 1,
                 0x0D},
        PageCase{"tab and CR are one blank each, LF at column 1 an empty row", "A\tB\r\n\nC\t\tD", 0,
                 {"A B ", "", "C  D"}, 0, 0, 0x0F},
        PageCase{"an 80-character line leaves its CR at column 1 below", letters(80) + "\r\nY", 0,
                 {letters(80), "", "Y"}, 0, 0, 0x0F},
        PageCase{"all 256 byte values", all_bytes(), 0, all_bytes_rows(), 0, 0, 0x0F}),
    [](const testing::TestParamInfo<PageCase>& info) { return "case" + std::to_string(info.index); });

TEST(ViewerTest, EndOfFileWaitsForOneKeyAndLeavesTheWindowClearedWithTheStreamClosed) {
  Viewing v(lines("L", 3));
  EXPECT_TRUE(v.view({keys::ch('x')}));
  EXPECT_FALSE(v.open_streams());
  TextInfo t = text_info(v.m.k());
  EXPECT_EQ(t.winleft, 1);
  EXPECT_EQ(t.wintop, 3);
  EXPECT_EQ(t.winright, 80);
  EXPECT_EQ(t.winbottom, 25);
  for (int r = 3; r <= 25; ++r) EXPECT_EQ(v.m.row(r), std::string(80, ' '));
}

// 5000 letters need more than one page, so Esc is read in page_full, which closes the stream and
// skips the wait at the end of the file.
TEST(ViewerTest, EscOnAFullPageEndsAtOnceAndClosesTheStream) {
  Viewing v(letters(5000));
  v.m.disk.write("B.TXT", "other");
  EXPECT_TRUE(v.view({keys::esc()}));
  EXPECT_FALSE(v.open_streams());
  for (int r = 3; r <= 25; ++r) EXPECT_EQ(v.m.row(r), std::string(80, ' '));
  EXPECT_EQ(v.m.k().viewer.print_mode, 0);
}

// Not an empty page, which would pass for an empty file: the reason, and one
// key back to the list; nothing goes to the printer.
TEST(ViewerTest, AnEntryThatCannotBeOpenedSaysWhyAndReturnsAfterOneKey) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {{"SUB", "Access denied"}, {"_____DOWN", "File not found"}, {"GONE.TXT", "File not found"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Viewing v("x");
    v.m.disk.mkdir("SUB");
    v.select(c.name);
    v.m.k().viewer.print_mode = 1;
    EXPECT_FALSE(v.view({}));
    EXPECT_EQ(v.page_row(1), padded(c.message));
    EXPECT_EQ(v.status(), std::string(51, ' '));
    EXPECT_TRUE(v.view({keys::ch('x')}));
    EXPECT_TRUE(v.m.hw.printer.jobs.empty());
    EXPECT_EQ(v.m.k().viewer.print_mode, 0);
    EXPECT_FALSE(v.open_streams());
    for (int r = 3; r <= 25; ++r) EXPECT_EQ(v.m.row(r), std::string(80, ' '));
  }
}

// The keys that go back, each from the second page of a file of letters:
// page 2 ended at 3521, so reading resumes at 3521 - 1804 = 1717.
TEST(ViewerTest, BackKeysResumeOneStepBeforeTheEndOfThePage) {
  // The byte that ended page 1 fills the first cell of page 2, so the ends are 1761 and 3521.
  // Going back takes 2 from the page number and the next full page adds 1, which gives page 1
  // again.
  for (Step back : {keys::up(), keys::pgup(), keys::home(), Step::key(1, 0x1E)}) {
    Viewing v(letters(6000));
    EXPECT_FALSE(v.view({keys::ch('x'), back}));
    EXPECT_EQ(v.page_row(1), letters(80, 1717));
    EXPECT_EQ(v.page_row(22), letters(80, 1717 + 21 * 80));
    EXPECT_EQ(v.status(), status_text(1, 1717 + 1761));
  }
}

TEST(ViewerTest, BackFromAnEarlyEndStaysAndDropsTheByteAndNegativePagesGoForward) {
  // Pages of 22 short lines: each ends at the byte after them, far below 903.
  Viewing v(lines("a", 22) + "D" + lines("b", 22) + "Z" + lines("c", 22) + "QR");
  // First page full at D (end 89): back drops D, the next page is numbered 0.
  EXPECT_FALSE(v.view({keys::up()}));
  EXPECT_EQ(v.page_row(1), padded("b01"));
  // Page 1 less 2 plus 1 is 0. Reading goes on at 89, and 88 bytes of lines and the Z end the page
  // at 178.
  EXPECT_EQ(v.status(), status_text(0, 89 + 88 + 1));
  // Back again from page 0 drops Z; the next page is -1 ...
  Viewing w(lines("a", 22) + "D" + lines("b", 22) + "Z" + lines("c", 22) + "QR");
  EXPECT_FALSE(w.view({keys::up(), keys::up()}));
  EXPECT_EQ(w.page_row(1), padded("c01"));
  EXPECT_EQ(w.status(), status_text(-1, 178 + 88 + 1));
  // ... and from a negative page a back key goes on like any key: Q is kept.
  Viewing x(lines("a", 22) + "D" + lines("b", 22) + "Z" + lines("c", 22) + "QR");
  EXPECT_FALSE(x.view({keys::up(), keys::up(), keys::up()}));
  EXPECT_EQ(x.page_row(1), padded("QR"));
  // Reaching the end of the file sets neither number nor position, so the status repeats that of
  // the last full page.
  EXPECT_EQ(x.status(), status_text(-1, 178 + 88 + 1));
}

// An end of 1761 lies above 903 but below 1804, so back_position gives 0. The page number goes
// from 1 to -1 and is 0 when the same page fills again.
TEST(ViewerTest, BackFromAPageEndingBefore1804StartsTheFileAgain) {
  Viewing v(letters(1761));
  EXPECT_FALSE(v.view({keys::up()}));
  EXPECT_EQ(v.page_row(1), letters(80));
  EXPECT_EQ(v.page_row(22), letters(80, 21 * 80));
  EXPECT_EQ(v.status(), status_text(0, 1761));
}

// An end up to 903 is kept, one from 904 to 1803 gives 0, and from 1804 on the step is subtracted.
// The shown figure is the low 32 bits read as signed, so 4 GiB + 5 shows 5.
TEST(ViewerTest, PositionsPastTwoGigabytesGoBackWholeAndShowTheir32BitFigure) {
  const int64_t two_gib = int64_t(1) << 31, four_gib = int64_t(1) << 32;
  struct Case {
    int64_t end, back;
    i32 shown_end;
  } cases[] = {
      {0, 0, 0},
      {903, 903, 903},
      {904, 0, 904},
      {1803, 0, 1803},
      {1804, 0, 1804},
      {3521, 1717, 3521},
      {two_gib + 100, two_gib + 100 - 1804, i32(-two_gib + 100)},
      {four_gib + 5, four_gib + 5 - 1804, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(back_position(c.end), c.back) << c.end;
    EXPECT_EQ(shown_position(c.end), c.shown_end) << c.end;
  }
}

// Printing: the viewer is started by the print command after the loop opened the dialog.
struct Printing : Viewing {
  using Viewing::Viewing;
  // Returns whether print_cmd came back at all. Its own answer goes to printed, which stays false
  // when the script ends first.
  bool print(std::initializer_list<Step> steps) {
    open_dialog(m.k());
    m.script(steps);
    try {
      printed = print_cmd(m.k());
      return true;
    } catch (const ScriptEnded&) {
      return false;
    }
  }
  const std::vector<std::string>& jobs() const { return m.hw.printer.jobs; }
  bool printed = false;
};

// Enough polls for the printing of any page, and the wait for its key after.
Step page_time() { return Step::idle(5000); }

// The cells collected are those the dialog saves. The later set comes from a second, equal
// machine, because the first was stopped with its dialog still open.
TEST(PrintTest, TheDialogAsksAndOnlyEnterPrints) {
  for (Step answer : {keys::esc(), keys::space()}) {
    Printing p("hello");
    std::vector<u8> before;
    for (int r = 10; r <= 16; ++r)
      for (int c = 30; c <= 60; ++c) before.push_back(p.m.ch(c, r));
    open_dialog(p.m.k());
    p.m.script({Step::idle(1)});
    EXPECT_THROW(print_cmd(p.m.k()), ScriptEnded);
    EXPECT_EQ(p.m.text(33, 13, 13), "PRINT A.TXT  ");
    EXPECT_EQ(p.m.text(33, 14, 15), "<ENTER> PRINT. ");
    EXPECT_EQ(p.m.text(33, 15, 12), "<ESC> EXIT. ");
    Printing q("hello");
    EXPECT_TRUE(q.print({answer}));
    EXPECT_FALSE(q.printed);
    EXPECT_TRUE(q.jobs().empty());
    std::vector<u8> after;
    for (int r = 10; r <= 16; ++r)
      for (int c = 30; c <= 60; ++c) after.push_back(q.m.ch(c, r));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(q.m.hw.audio.tones.empty());
  }
}

// With no printer behind LPT1 the command says so in its dialog instead of
// paging through the file as if it printed.
TEST(PrintTest, NoPrinterSaysSoAndShowsNothing) {
  Printing p(letters(3000));
  p.m.hw.printer.present = false;
  EXPECT_FALSE(p.print({keys::enter(), Step::idle(1)}));
  EXPECT_EQ(p.m.text(33, 13, 19), "PRINTER NOT READY !");
  EXPECT_EQ(p.m.text(33, 15, 11), "<ESC> EXIT.");
  Printing q(letters(3000));
  q.m.hw.printer.present = false;
  EXPECT_TRUE(q.print({keys::enter(), keys::esc()}));
  EXPECT_FALSE(q.printed);
  EXPECT_TRUE(q.jobs().empty());
  EXPECT_EQ(q.m.k().viewer.print_mode, 0);
}

// Bytes are buffered for the printer before CR and tab become blanks and LF starts a row, so the
// job has to match the file and not the screen.
TEST(PrintTest, SendsExactlyTheFileBytesInOneJob) {
  std::string content = repeat(all_bytes(), 20);  // 5120 bytes over several pages
  Printing p(content);
  EXPECT_TRUE(p.print({keys::enter(), page_time(), keys::ch('x'), page_time(), keys::ch('x'), page_time(),
                       keys::ch('x'), page_time(), keys::ch('x'), page_time(), keys::ch('x')}));
  EXPECT_TRUE(p.printed);
  ASSERT_EQ(p.jobs().size(), 1u);
  EXPECT_EQ(p.jobs()[0], content);
  EXPECT_EQ(p.m.hw.printer.ended, 1);
  EXPECT_EQ(p.m.k().viewer.print_mode, 0);
}

TEST(PrintTest, TheLastPageIsPrintedBeforeTheFinalKey) {
  // The first page sends 1761 bytes; the remaining 139 must go out before the last read, where the
  // script ends.
  Printing p(letters(1900));
  EXPECT_FALSE(p.print({keys::enter(), page_time(), keys::ch('x')}));
  ASSERT_EQ(p.jobs().size(), 1u);
  EXPECT_EQ(p.jobs()[0], letters(1900));
}

// Page 2 is already printed up to 3521 when Up moves reading back to 1717, so bytes 1717 to 3520
// are in the job twice.
TEST(PrintTest, GoingBackPrintsThePagesReadAgain) {
  std::string content = letters(4000);
  Printing p(content);
  EXPECT_TRUE(p.print({keys::enter(), page_time(), keys::ch('x'), page_time(), keys::up(), page_time(),
                       keys::ch('x'), page_time(), keys::ch('x')}));
  ASSERT_EQ(p.jobs().size(), 1u);
  EXPECT_EQ(p.jobs()[0], content.substr(0, 3521) + content.substr(1717));
}

// print_page polls once after each byte and uses up this Esc itself, so it ends only the print
// mode. The page then waits for a key of its own.
TEST(PrintTest, EscWhilePrintingStopsPrintingButTheViewerGoesOn) {
  std::string content = letters(4000);
  Printing p(content);
  // Esc arrives at the poll after the 101st byte.
  EXPECT_FALSE(p.print({keys::enter(), Step::idle(100), keys::esc(), page_time()}));
  EXPECT_EQ(p.status(), status_text(1, 1761));
  EXPECT_EQ(p.page_row(1), letters(80));
  Printing q(content);
  EXPECT_TRUE(q.print({keys::enter(), Step::idle(100), keys::esc(), page_time(), keys::ch('x'), page_time(),
                       keys::ch('x'), page_time(), keys::ch('x')}));
  ASSERT_EQ(q.jobs().size(), 1u);
  EXPECT_EQ(q.jobs()[0], content.substr(0, 101));
}

// Down and PgDn arrive as a zero followed by a scan code. Both parts must be dropped, or the
// leftover code would turn the page. The 1761 bytes are the 1760 cells and the byte that found the
// page full.
TEST(PrintTest, KeysPressedWhilePrintingAreLost) {
  Printing p(letters(4000));
  EXPECT_FALSE(p.print({keys::enter(), Step::idle(10), keys::ch('q'), keys::down(), keys::pgdn(), page_time()}));
  EXPECT_EQ(p.status(), status_text(1, 1761)) << "still on the first page, waiting";
  EXPECT_EQ(p.m.attr(30, 25), 0x0D);
  ASSERT_EQ(p.jobs().size(), 1u);
  EXPECT_EQ(p.jobs()[0].size(), 1761u);
}

}  // namespace
}  // namespace kob
