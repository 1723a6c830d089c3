/*
 * Passes lists of host file names to short_names and compares the DOS names that come back,
 * position by position. The table test gives each name a directory to itself, so its result
 * depends on the name alone. The later tests pass several names at once, where equal short forms
 * must be told apart by number. Those lists are in byte order, because the numbers are handed out
 * in list order.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/dosfs/short_names.h"

namespace host::dosfs {
namespace {

// A one-entry list leaves no sibling to collide with, so any tail in the result comes from the
// name itself.
std::string alone(const std::string& host_name) { return short_names({host_name})[0]; }

// The short name of each host name alone in a directory: the VFAT basis rule
// as Windows and the Linux driver read it, in code page 437.
TEST(ShortNames, BasisVectors) {
  // A ~1 marks a name that lost something, even if the rest would fit: "A B.TXT" drops its space
  // and becomes AB~1.TXT. Folding case or dropping one final dot costs no tail, as in
  // "trailing.dot.". Some literals are split after a hex escape because C++ would otherwise read a
  // following letter such as e as another hex digit.
  struct Case {
    // UTF-8 bytes, except in the rows that are malformed on purpose. A character without a
    // counterpart gives one underscore, not one per byte: three Japanese characters in nine bytes
    // become three underscores.
    const char* host;
    // Code page 437 bytes, not UTF-8: the two bytes C3 A9 in the host name become the single byte
    // 90 here.
    const char* dos;
  } cases[] = {
      {"README.TXT", "README.TXT"},
      {"readme.txt", "README.TXT"},
      {"ReadMe.Txt", "README.TXT"},
      {"Long File Name.txt", "LONGFI~1.TXT"},
      {"My Document.doc", "MYDOCU~1.DOC"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},
      {"a.b.c.d", "ABC~1.D"},
      {"foo.bar.BAZ", "FOOBAR~1.BAZ"},
      {"ver 1.2.3.tar", "VER123~1.TAR"},
      {"a b c d e f g h.txt", "ABCDEF~1.TXT"},
      {"a..b", "A~1.B"},
      {".profile", "PROFIL~1"},
      {"..dots", "DOTS~1"},
      {".hidden.txt", "HIDDEN~1.TXT"},
      {".txt", "TXT~1"},
      {"file name with spaces", "FILENA~1"},
      {"Program Files", "PROGRA~1"},
      {"  leading spaces.txt", "LEADIN~1.TXT"},
      {"trailing space ", "TRAILI~1"},
      {"trailing.dot.", "TRAILING.DOT"},
      {"This is a really long filename.123.456.789.txt", "THISIS~1.TXT"},
      {"This is a really long filename.123.456.789.", "THISIS~1.789"},
      {"ABCDEFGHIJ.TXT", "ABCDEF~1.TXT"},
      {"abcdefghi", "ABCDEF~1"},
      {"abcdefgh.ijk", "ABCDEFGH.IJK"},
      {"abcdefgh.ijkl", "ABCDEF~1.IJK"},
      {"abcdefgh.html", "ABCDEF~1.HTM"},
      {"abc.defgh", "ABC~1.DEF"},
      {"toolongextension.html", "TOOLON~1.HTM"},
      {"index.html", "INDEX~1.HTM"},
      {"index.htm", "INDEX.HTM"},
      {"12345678901.txt", "123456~1.TXT"},
      {"A file.doc", "AFILE~1.DOC"},
      {"A B.TXT", "AB~1.TXT"},
      {"A_file.doc", "A_FILE.DOC"},
      {"mixedCASE", "MIXEDC~1"},
      {"lower.TXT", "LOWER.TXT"},
      {"x", "X"},
      {"noext", "NOEXT"},
      {"UPPER.txt", "UPPER.TXT"},
      {"x.y", "X.Y"},
      {"e.x", "E.X"},
      {"hot+cold", "HOT_CO~1"},
      {"a+b=c.txt", "A_B_C~1.TXT"},
      {"comma,semi;colon.txt", "COMMA_~1.TXT"},
      {"semi;colon", "SEMI_C~1"},
      {"equal=sign", "EQUAL_~1"},
      {"brackets[1].txt", "BRACKE~1.TXT"},
      {"it's.txt", "IT'S.TXT"},
      {"back`tick.txt", "BACK`T~1.TXT"},
      {"100%.txt", "100%.TXT"},
      {"$dollar.txt", "$DOLLAR.TXT"},
      {"at@sign.txt", "AT@SIGN.TXT"},
      {"hash#tag.txt", "HASH#TAG.TXT"},
      {"paren(1).txt", "PAREN(1).TXT"},
      {"brace{x}.txt", "BRACE{X}.TXT"},
      {"caret^.txt", "CARET^.TXT"},
      {"amp&.txt", "AMP&.TXT"},
      {"bang!.txt", "BANG!.TXT"},
      {"dash-x.txt", "DASH-X.TXT"},
      {"tilde~1.txt", "TILDE~1.TXT"},
      // Devices would open the device, not the file.
      {"prn.txt", "PRN~1.TXT"},
      {"con", "CON~1"},
      {"LPT1.DOC", "LPT1~1.DOC"},
      // What FAT forbids in long names too.
      {"what?.txt", "WHAT_~1.TXT"},
      {"tab\there", "TAB_HE~1"},
      // Code page 437.
      {"caf\xc3\xa9.txt", "CAF\x90.TXT"},
      {"\xc3\x84\xc3\x96\xc3\x9c.txt", "\x8e\x99\x9a.TXT"},
      {"stra\xc3\x9f" "e.txt", "STRA\xe1" "E.TXT"},
      {"\xce\xa9mega.txt", "\xea" "MEGA.TXT"},
      {"na\xc3\xafve r\xc3\xa9sum\xc3\xa9.doc", "NAIVER~1.DOC"},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "___~1.TXT"},
      // Not UTF-8 at all.
      {"\xff\xfe.txt", "__~1.TXT"},
      {"bad\x80name", "BAD_NA~1"},
      // Nothing left of the name.
      {"...", "_~1"},
      {" ", "_~1"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports every failing row, and the streamed
  // host name tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(alone(c.host), c.dos) << "host name \"" << c.host << "\"";
}

// Base and tail share eight characters, so each further digit takes one from the base: LONGPR~9,
// LONGP~10, LONG~100.
TEST(ShortNames, TailsFollowSortedHostOrderAndGrowIntoTheBase) {
  EXPECT_EQ(short_names({"LongFileA.txt", "LongFileB.txt"}), (std::vector<std::string>{"LONGFI~1.TXT", "LONGFI~2.TXT"}));

  std::vector<std::string> names;
  for (int i = 1; i <= 120; ++i) names.push_back("LongPrefixFile" + std::to_string(i) + ".txt");
  // The numbers are not padded, so byte order differs from counting order: LongPrefixFile10.txt
  // comes before LongPrefixFile2.txt.
  std::sort(names.begin(), names.end());
  std::vector<std::string> dos = short_names(names);
  // The set drops duplicates, so equal sizes prove that all 120 short names differ.
  std::set<std::string> unique(dos.begin(), dos.end());
  EXPECT_EQ(unique.size(), names.size());
  // One alternative for each tail width, all with eight characters before the dot. The leading
  // [1-9] rejects padded numbers such as ~01.
  const std::regex form(R"(LONG(PR~[1-9]|P~[1-9][0-9]|~[1-9][0-9][0-9])\.TXT)");
  for (const std::string& s : dos) EXPECT_TRUE(std::regex_match(s, form)) << s;
  // These sit where the width changes, and show that the numbering reaches each width without
  // shortening the base too early.
  EXPECT_TRUE(unique.count("LONGPR~9.TXT") && unique.count("LONGP~10.TXT") && unique.count("LONG~100.TXT"));
}

// A host name that is already a valid short name is reserved before numbers are given out, so a
// generated name has to step around it.
TEST(ShortNames, HostNamesThatAreShortNamesKeepThem) {
  // Sorted host order throughout; the literal names win over generated ones.
  EXPECT_EQ(short_names({"README.TXT", "readme.txt"}), (std::vector<std::string>{"README.TXT", "README~1.TXT"}));
  // The four-letter extension forces a tail on index.html. Its first choice, INDEX~1.HTM, is taken
  // by a real file, so it moves on to 2, while index.htm fits as it is.
  EXPECT_EQ(short_names({"INDEX~1.HTM", "index.htm", "index.html"}),
            (std::vector<std::string>{"INDEX~1.HTM", "INDEX.HTM", "INDEX~2.HTM"}));
  EXPECT_EQ(short_names({"ABCDEF~1", "abcdefghij"}), (std::vector<std::string>{"ABCDEF~1", "ABCDEF~2"}));
  // Case-only duplicates, neither literal: the first in byte order keeps the basis.
  EXPECT_EQ(short_names({"Notes.txt", "notes.txt", "notes.txt."}),
            (std::vector<std::string>{"NOTES.TXT", "NOTES~1.TXT", "NOTES~2.TXT"}));
}

// The second argument is the position in the list of the program's own file. That entry becomes
// KOB.EXE instead of the plain KOB its name would give.
TEST(ShortNames, TheProgramsOwnFileIsKobExe) {
  EXPECT_EQ(short_names({"kob", "other"}, 0), (std::vector<std::string>{"KOB.EXE", "OTHER"}));
  // A host file literally named KOB.EXE keeps its name; the program falls back to the rule.
  EXPECT_EQ(short_names({"KOB.EXE", "kob"}, 1), (std::vector<std::string>{"KOB.EXE", "KOB"}));
}

TEST(ShortNames, LongNamesStayEightThree) {
  std::string long_name(251, 'n');
  long_name += ".txt";  // 255 bytes, the host's limit
  // Both names shorten to NNNNNN~1 without clashing, since uniqueness covers the whole name and
  // only one has an extension.
  std::vector<std::string> dos = short_names({long_name, std::string(255, 'n')});
  EXPECT_EQ(dos[0], "NNNNNN~1.TXT");
  EXPECT_EQ(dos[1], "NNNNNN~1");
}

}  // namespace
}  // namespace host::dosfs
