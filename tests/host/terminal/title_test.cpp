#include "host/terminal/title.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

TEST(Title, HostNamesCannotSpeakToTheTerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/Report for March.doc", "/home/u/Report for March.doc"},
      {"/data/café/Жук.txt", "/data/café/Жук.txt"},
      {"/x/evil\x1b]2;pwned\x07name", "/x/evil?]2;pwned?name"},
      {"/x/c1\xc2\x9b" "31m", "/x/c1?31m"},        // CSI as a C1 code
      {"/x/broken\x9b" "1m\xff", "/x/broken?1m?"},  // bytes that are no UTF-8
      {"/x/del\x7f", "/x/del?"},
      {"/x/invoice_\u202Etxt.exe", "/x/invoice_?txt.exe"},  // would show as "invoice_exe.txt"
  };
  for (const auto& [name, shown] : cases)
    EXPECT_EQ(title_sequence(name), "\x1b]2;" + shown + "\x1b\\") << testing::PrintToString(name);
}

}  // namespace
}  // namespace host::terminal
