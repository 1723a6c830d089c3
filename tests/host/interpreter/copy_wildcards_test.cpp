// COPY with a pattern: each matching file under its own name, mapped through
// a destination pattern, or all of them into one file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/dosfs/drives.h"
#include "host/interpreter/copy_command.h"
#include "recording_session.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

using kob::test::TempDir;

class CopyWildcards : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.write("A.TXT", "alpha\n");
    disk.write("BOOK.TXT", "book\n");
    disk.write("NOTE.DOC", "note\n");
    disk.write(".SECRET.TXT", "hidden\n");
    disk.mkdir("SUB");
    disk.mkdir("DIR.TXT");
    dosfs::Drives::Config c;
    c.roots['C'] = disk.path();
    c.roots['D'] = other.path();
    c.cwd = disk.path();
    drives = std::make_unique<dosfs::Drives>(c);
  }
  std::string copy(const std::string& args) {
    RecordingSession session;
    copy_command(*drives, *drives, args, session);
    return session.printed;
  }
  static std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  TempDir disk, other;
  std::unique_ptr<dosfs::Drives> drives;
};

using Names = std::vector<std::string>;

TEST_F(CopyWildcards, EachMatchingFileGoesUnderItsOwnNameNamedAsItIsCopied) {
  // Neither the directory that matches nor the hidden file is copied.
  EXPECT_EQ(copy("*.TXT D:\\"), "A.TXT\nBOOK.TXT\n        2 file(s) copied\n");
  EXPECT_EQ(entries(other.path()), (Names{"A.TXT", "BOOK.TXT"}));
  EXPECT_EQ(copy("c:*.txt sub"), "C:A.TXT\nC:BOOK.TXT\n        2 file(s) copied\n");
  EXPECT_EQ(entries(disk.path() + "/SUB"), (Names{"A.TXT", "BOOK.TXT"}));
  EXPECT_EQ(disk.read("SUB/BOOK.TXT"), "book\n");
  EXPECT_EQ(copy("SUB\\?.TXT D:"), "SUB\\A.TXT\n        1 file(s) copied\n");
}

TEST_F(CopyWildcards, ADestinationPatternMapsEachNameAsDosDoes) {
  struct Case {
    const char* args;
    std::string out;
    Names made;
  } cases[] = {
      {"A.TXT D:*.BAK", "        1 file(s) copied\n", {"A.BAK"}},
      {"*.TXT D:*.OLD", "A.TXT\nBOOK.TXT\n        2 file(s) copied\n", {"A.OLD", "BOOK.OLD"}},
      // "?" takes the source's character at its place, the rest is the pattern's.
      {"BOOK.TXT D:A*.*", "        1 file(s) copied\n", {"AOOK.TXT"}},
      {"*.* D:????X.TXT", "A.TXT\nBOOK.TXT\nNOTE.DOC\n        3 file(s) copied\n", {"AX.TXT", "BOOKX.TXT", "NOTEX.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::filesystem::remove_all(other.path());
    std::filesystem::create_directory(other.path());
    EXPECT_EQ(copy(c.args), c.out);
    EXPECT_EQ(entries(other.path()), c.made);
  }
  EXPECT_EQ(other.read("BOOKX.TXT"), "book\n");
}

TEST_F(CopyWildcards, NothingMatchingAndFailuresSayHowManyWereCopied) {
  EXPECT_EQ(copy("*.XYZ D:"), "File not found - *.XYZ\n        0 file(s) copied\n");
  EXPECT_EQ(copy("*.TXT NOSUCH\\"), "Invalid path\n        0 file(s) copied\n");
  // Onto themselves: refused at the first, nothing changed.
  EXPECT_EQ(copy("*.TXT"), "A.TXT\nFile cannot be copied onto itself\n        0 file(s) copied\n");
  EXPECT_EQ(disk.read("A.TXT"), "alpha\n");
  // The second file cannot be written: the first stays copied, and is counted.
  other.write("BOOK.TXT", "read-only\n");
  chmod((other.path() + "/BOOK.TXT").c_str(), 0444);
  EXPECT_EQ(copy("*.TXT D:"), "A.TXT\nBOOK.TXT\nAccess denied\n        1 file(s) copied\n");
  EXPECT_EQ(other.read("BOOK.TXT"), "read-only\n");
  EXPECT_EQ(copy("A.TXT D:.*"), "File creation error\n        0 file(s) copied\n");
}

TEST_F(CopyWildcards, ManyIntoOneFileAreJoinedAsText) {
  disk.write("Z1.TXT", std::string("first\x1Atrailing junk", 19));
  disk.write("Z2.TXT", "second\n");
  EXPECT_EQ(copy("Z?.TXT D:ALL.TXT"), "Z1.TXT\nZ2.TXT\n        1 file(s) copied\n");
  EXPECT_EQ(other.read("ALL.TXT"), "firstsecond\n\x1A");
  // Into a file that is one of them: it is read as it was.
  EXPECT_EQ(copy("Z?.TXT Z2.TXT"), "Z1.TXT\nZ2.TXT\n        1 file(s) copied\n");
  EXPECT_EQ(disk.read("Z2.TXT"), "firstsecond\n\x1A");
  EXPECT_EQ(disk.read("Z1.TXT"), std::string("first\x1Atrailing junk", 19));
}

}  // namespace
}  // namespace host::interpreter
