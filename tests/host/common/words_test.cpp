/*
 * Pins down three text rules: which characters split a command line, which letters are
 * upper-cased, and which bytes may stand in a DOS name.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "host/common/dos_name_chars.h"
#include "host/common/words.h"

namespace host::common {
namespace {

using Words = std::vector<std::string_view>;

TEST(SplitWords, BlanksSeparateAndNeverMakeWords) {
  const struct {
    std::string_view line;
    Words words;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"COPY", {"COPY"}},
      {"  a\t\tb  c ", {"a", "b", "c"}},
      {"a,b;c", {"a,b;c"}},  // only blanks split
  };
  for (const auto& c : cases) EXPECT_EQ(split_words(c.line), c.words) << c.line;
}

TEST(AsciiUpper, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(ascii_upper(std::string_view("copy a:\\x.txt /y")), "COPY A:\\X.TXT /Y");
  // The opening brace directly follows z in ASCII, so a range check one too wide would change it.
  EXPECT_EQ(ascii_upper(std::string_view("\x84{z}")), "\x84{Z}");
}

TEST(DosNameChar, LettersDigitsUpperHalfAndSomePunctuation) {
  for (unsigned char c : std::string_view("AZaz09$%'-_@~`!(){}^#&\x80\xFF")) EXPECT_TRUE(dos_name_char(c)) << c;
  for (unsigned char c : std::string_view(" .*?+,;=[]\\/:<>|\"\x1F\x7F")) EXPECT_FALSE(dos_name_char(c)) << int(c);
  // Zero is checked by itself because a string_view made from a literal ends at the first zero
  // byte.
  EXPECT_FALSE(dos_name_char(0));
}

}  // namespace
}  // namespace host::common
