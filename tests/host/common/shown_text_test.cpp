#include "host/common/shown_text.h"

#include <gtest/gtest.h>

namespace host::common {
namespace {

TEST(ShownText, NothingInANameCanHideOrReorderWhatIsShown) {
  const std::pair<std::string, std::string> cases[] = {
      {"/data/café/Жук.txt", "/data/café/Жук.txt"},
      {"/data/\u05e9\u05dc\u05d5\u05dd.txt", "/data/\u05e9\u05dc\u05d5\u05dd.txt"},  // right-to-left letters stay
      // "invoice_\u202Etxt.exe" would show as "invoice_exe.txt".
      {"/x/invoice_\u202Etxt.exe", "/x/invoice_?txt.exe"},
      {"/x/\u202A\u202B\u202C\u202D", "/x/????"},            // embeddings and overrides
      {"/x/\u2066a\u2067b\u2068c\u2069", "/x/?a?b?c?"},      // isolates
      {"/x/a\u200Bb\u200Cc\u200Dd\u200Ee\u200F", "/x/a?b?c?d?e?"},  // zero widths, marks
      {"/x/\u2060\u2061\u2062\u2063\u2064", "/x/?????"},     // joiner, invisible operators
      {"/x/\uFEFFbom\u061C\u180E\u00AD", "/x/?bom???"},
      {"/x/line\u2028para\u2029", "/x/line?para?"},
      {"/x/tag\U000E0041\U000E007F", "/x/tag??"},
      // Controls, C1 codes and bytes that are no UTF-8, as before.
      {"/x/evil\x1b]2;pwned\x07name", "/x/evil?]2;pwned?name"},
      {"/x/c1\xc2\x9b" "31m", "/x/c1?31m"},
      {"/x/broken\x9b" "1m\xff", "/x/broken?1m?"},
      {"/x/del\x7f", "/x/del?"},
      // Neighbours of the ranges show.
      {"/x/\u2010\u2030\u205F\uFEFE\u00AE", "/x/\u2010\u2030\u205F\uFEFE\u00AE"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(shown_text(name), shown) << testing::PrintToString(name);
}

}  // namespace
}  // namespace host::common
