// An archive named as a drive: what DOS sees of it, what it reads, and the
// writes it refuses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/dosfs/drives.h"
#include "host/dosfs/short_names.h"
#include "support/machine.h"
#include "tests/host/dosfs/archive_fixtures.h"

namespace host::dosfs {
namespace {

using fixture::Member;
using kob::test::TempDir;

// What the tests compare of a FindRecord; time and date stay packed DOS words.
struct Seen {
  uint8_t attr;
  uint16_t time, date;
  int32_t size;
};

// start() must run before list() or read(), since drives is null until then. C: is the temporary
// directory and E: the archive lying in it. Members are destroyed in reverse order, so the drives
// go before the directory that holds their archive.
class ArchiveDriveTest : public ::testing::Test {
 protected:
  void start(const std::string& archive_bytes, const std::string& name = "games.zip") {
    archive = disk.path() + "/" + name;
    fixture::write_file(archive, archive_bytes);
    Drives::Config c;
    c.roots['C'] = disk.path();
    c.roots['E'] = archive;
    c.cwd = disk.path();
    drives = std::make_unique<Drives>(c);
  }
  // Walks find_first and find_next until one returns non-zero. The mask 0x16 asks for hidden
  // (0x02), system (0x04) and directory (0x10) entries as well. The map is keyed by short name, so
  // two entries with the same name would count as one.
  std::map<std::string, Seen> list(const std::string& pattern = "E:\\*.*") {
    std::map<std::string, Seen> out;
    FindRecord r;
    for (int got = drives->find_first(pattern.c_str(), 0x16, r); got == 0; got = drives->find_next(r))
      out[r.name] = Seen{r.attr, r.time, r.date, r.size};
    return out;
  }
  // A read error is negative and ends the loop just as the end of the file does, leaving the bytes
  // that came before; comparing the whole contents is what shows it.
  std::string read(const char* path) {
    const int h = drives->open(path, StreamMode::ReadBinary);
    if (h < 0) return "<not opened>";
    std::string out;
    char buf[7];  // small blocks: a member crosses many
    for (int n; (n = drives->read_block(h, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    drives->close(h);
    return out;
  }
  TempDir disk;
  std::string archive;
  std::unique_ptr<Drives> drives;
};

// Attributes are DOS bits: 0x21 is archive plus read-only, and 0x27 adds hidden and system.
// Members that give no time and date take the fixture's defaults, which the first test expects to
// be 0x6000 and 0x2A21.
const std::vector<Member> kDosZip = {
    {"README.TXT", "read me\r\n", 0x21},
    {"HIDDEN.SYS", "h", 0x27},
    {"CAF\x90.TXT", "caf\x82\r\n", 0x20},
    {"GAMES/DOOM.EXE", "MZ-doom", 0x20, 0x7000, 0x1C41},
    {"Long file name.txt", "long", 0x00},
};

TEST_F(ArchiveDriveTest, DosMadeZipListsItsNamesAttributesAndDates) {
  start(fixture::zip(kDosZip));
  auto seen = list();
  // Five members give five root entries because GAMES/DOOM.EXE shows here only as its directory.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen["README.TXT"].attr, 0x21);
  EXPECT_EQ(seen["HIDDEN.SYS"].attr, 0x27);
  EXPECT_EQ(seen["CAF\x90.TXT"].attr, 0x20);  // code page 437 bytes as stored
  EXPECT_EQ(seen["CAF\x90.TXT"].size, 6);
  // Packed DOS time keeps the hour in the top five bits, so 0x6000 is 12:00:00. In the date,
  // 0x2A21 is year 21 from 1980, month 1, day 1: 1 January 2001.
  EXPECT_EQ(seen["README.TXT"].time, 0x6000);
  EXPECT_EQ(seen["README.TXT"].date, 0x2A21);
  EXPECT_EQ(seen["GAMES"].attr, 0x10);  // implied by GAMES/DOOM.EXE
  EXPECT_EQ(seen["LONGFI~1.TXT"].size, 4);

  // Into the implied directory and out again, by DOS paths in any case.
  ASSERT_EQ(drives->change_dir("E:games"), 0);
  // Drives count from 0 here, so 4 is E:. The change_dir above set the directory of E: while C:
  // was still current, and get_cwd reports it once E: is selected.
  drives->set_drive(4);
  char cwd[80];
  ASSERT_EQ(drives->get_cwd(cwd, sizeof cwd), 0);
  EXPECT_STREQ(cwd, "E:\\GAMES");
  auto inner = list("*.*");
  ASSERT_EQ(inner.size(), 3u);  // ".", ".." and the program
  EXPECT_EQ(inner["DOOM.EXE"].time, 0x7000);
  EXPECT_EQ(read("doom.exe"), "MZ-doom");
  EXPECT_EQ(read("..\\readme.txt"), "read me\r\n");
  EXPECT_EQ(drives->get_attributes("\\HIDDEN.SYS"), 0x27);
  // The title names the member inside the archive; the shell starts beside it.
  EXPECT_EQ(drives->shown_path("DOOM.EXE"), archive + "/GAMES/DOOM.EXE");
  EXPECT_EQ(drives->shown_path("E:\\LONGFI~1.TXT"), archive + "/Long file name.txt");
  EXPECT_EQ(drives->host_cwd(), disk.path());
  // A member is no file of its own on the host, so host_path is empty where shown_path still has a
  // name to display.
  EXPECT_EQ(drives->host_path("DOOM.EXE"), "");
  std::string file;
  EXPECT_EQ(drives->drive_kind(4, file), DriveKind::Archive);
  EXPECT_EQ(file, archive);
  ASSERT_EQ(drives->change_dir(".."), 0);
  ASSERT_EQ(drives->get_cwd(cwd, sizeof cwd), 0);
  EXPECT_STREQ(cwd, "E:\\");
}

TEST_F(ArchiveDriveTest, StreamsReadMembersAndKeepTheirDates) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += char('A' + i % 26);
  start(fixture::zip({{"BIG.DAT", big, 0x20, 0x1234, 0x2B45}}));
  // Blocks of 7 leave one byte of the 20000 for the last read, so a short final block is covered
  // too.
  EXPECT_EQ(read("E:\\BIG.DAT"), big);
  const int h = drives->open("E:\\BIG.DAT", StreamMode::ReadBinary);
  ASSERT_GE(h, 0);
  uint16_t time = 0, date = 0;
  ASSERT_EQ(drives->get_file_time(h, time, date), 0);
  EXPECT_EQ(time, 0x1234);
  EXPECT_EQ(date, 0x2B45);
  // Back and forth, as the viewer pages.
  ASSERT_EQ(drives->set_pos(h, 15000), 0);
  // 15000 % 26 is 24, so this byte is 'Y', and position 3 holds 'D'. A second seek that did
  // nothing would give 'Z' instead.
  EXPECT_EQ(drives->read_byte(h), big[15000]);
  ASSERT_EQ(drives->set_pos(h, 3), 0);
  EXPECT_EQ(drives->read_byte(h), big[3]);
  EXPECT_EQ(drives->get_pos(h), 4);
  EXPECT_EQ(drives->write(h, "x", 1), -1);
  EXPECT_EQ(drives->set_file_time(h, 0, 0), -1);
  EXPECT_EQ(drives->close(h), 0);
}

TEST_F(ArchiveDriveTest, DeflatedMembersReadStraightAndSeekBack) {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "line " + std::to_string(i) + "\n";
  // The string after the members puts 302 bytes, "MZ" and 300 zeros, in front of the ZIP, so the
  // deflated member has to be found past a program.
  start(fixture::zip({{"A.TXT", "a"}, fixture::deflated("TEXT.TXT", text), {"Z.TXT", "z"}},
                     std::string("MZ") + std::string(300, '\0')),
        "setup.exe");
  EXPECT_EQ(read("E:\\TEXT.TXT"), text);
  const int h = drives->open("E:\\TEXT.TXT", StreamMode::ReadBinary);
  ASSERT_GE(h, 0);
  ASSERT_EQ(drives->set_pos(h, 200000), 0);
  EXPECT_EQ(drives->read_byte(h), text[200000]);
  ASSERT_EQ(drives->set_pos(h, 10), 0);
  EXPECT_EQ(drives->read_byte(h), text[10]);
  drives->close(h);
  EXPECT_EQ(read("E:\\Z.TXT"), "z");
}

TEST_F(ArchiveDriveTest, EveryWriteIsRefusedAndTheArchiveStaysAsItWas) {
  start(fixture::zip(kDosZip));
  struct stat before, after;
  ASSERT_EQ(stat(archive.c_str(), &before), 0);
  const std::string bytes = disk.read("games.zip");
  EXPECT_EQ(drives->delete_file("E:\\README.TXT"), -1);
  EXPECT_EQ(drives->rename_file("E:\\README.TXT", "E:\\NEW.TXT"), -1);
  EXPECT_EQ(drives->make_dir("E:\\NEWDIR"), -1);
  EXPECT_EQ(drives->remove_dir("E:\\GAMES"), -1);
  EXPECT_EQ(drives->set_attributes("E:\\README.TXT", 0), -1);
  EXPECT_EQ(drives->open("E:\\NEW.TXT", StreamMode::WriteText), -1);
  EXPECT_EQ(drives->open("E:\\README.TXT", StreamMode::WriteText), -1);
  EXPECT_EQ(drives->open("E:\\README.TXT", StreamMode::ReadWriteBinary), -1);
  WriteTarget t;
  // write_target answers with its own result type, so the refusal is Outside rather than -1.
  EXPECT_EQ(drives->write_target("E:\\NEW.TXT", "", t), TargetResult::Outside);
  ASSERT_EQ(stat(archive.c_str(), &after), 0);
  EXPECT_EQ(disk.read("games.zip"), bytes);
  // Equal bytes would not reveal a rewrite with the same contents; the modification time, compared
  // to the nanosecond, can.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(list().size(), 5u);
}

TEST_F(ArchiveDriveTest, WithTheTrashAskedForADeleteSaysThereIsNoneAndKeepsTheMember) {
  // Set up by hand instead of through start(), because trash.on has to be in the configuration
  // before Drives is constructed from it.
  archive = disk.path() + "/games.zip";
  fixture::write_file(archive, fixture::zip(kDosZip));
  Drives::Config c;
  c.roots['C'] = disk.path();
  c.roots['E'] = archive;
  c.cwd = disk.path();
  c.trash.on = true;
  drives = std::make_unique<Drives>(c);
  const std::string bytes = disk.read("games.zip");
  // This member has only the archive bit (0x20), so it is the missing trash that stops the delete,
  // and the caller can tell by the separate code. The read-only file and the directory below get
  // the plain -1 even with the trash asked for.
  EXPECT_EQ(drives->delete_file("E:\\CAF\x90.TXT"), kNoTrashEntry);
  EXPECT_EQ(drives->delete_file("E:\\README.TXT"), -1);  // read-only: refused as ever
  EXPECT_EQ(drives->delete_file("E:\\GAMES"), -1);
  EXPECT_EQ(disk.read("games.zip"), bytes);
  EXPECT_EQ(list().count("CAF\x90.TXT"), 1u);
}

TEST_F(ArchiveDriveTest, MembersThatLeadOutOrLinkAreNeverFollowed) {
  // "A/../../UP.TXT" goes one level down and two up, so it ends above the root although it does
  // not start with "..".
  start(fixture::zip({{"../EVIL.TXT", "evil"}, {"/ABS.TXT", "abs"}, {"A/../../UP.TXT", "up"}, {"OK.TXT", "ok"}}));
  auto seen = list();
  EXPECT_EQ(seen.count("EVIL.TXT"), 0u);
  EXPECT_EQ(seen.count("UP.TXT"), 0u);
  EXPECT_EQ(seen.count("ABS.TXT"), 1u);  // inside, where unpacking puts it
  EXPECT_EQ(read("E:\\ABS.TXT"), "abs");
  EXPECT_EQ(read("E:\\..\\EVIL.TXT"), "<not opened>");
  // Taken as a path below games.zip, "../EVIL.TXT" would name this file beside the archive.
  EXPECT_FALSE(disk.exists("EVIL.TXT"));
}

TEST_F(ArchiveDriveTest, AReplacedArchiveIsReadAgainAndKeepsItsShortNames) {
  start(fixture::zip({{"Long file name.txt", "one", 0}}));
  // This listing has to come before the replacement: it hands out LONGFI~1.TXT, the name the later
  // listing must keep for the same member.
  ASSERT_EQ(list().count("LONGFI~1.TXT"), 1u);
  // A name that sorts first would take ~1 in a fresh archive.
  const std::string next = fixture::zip({{"Long file name.txt", "two!", 0}, {"Long file a.txt", "new", 0}});
  fixture::write_file(archive + ".new", next);
  // The rename puts a different file at the same path while drives stays in use, so the next
  // listing has to notice the change by itself.
  ASSERT_EQ(rename((archive + ".new").c_str(), archive.c_str()), 0);
  auto seen = list();
  ASSERT_EQ(seen.size(), 2u);
  // The sizes tell the members apart: 4 is "two!", which keeps ~1 under its old long name, and 3
  // is "new", which gets ~2 although it sorts first.
  EXPECT_EQ(seen["LONGFI~1.TXT"].size, 4);
  EXPECT_EQ(seen["LONGFI~2.TXT"].size, 3);
  EXPECT_EQ(read("E:\\LONGFI~1.TXT"), "two!");
}

TEST_F(ArchiveDriveTest, LzhLevelZeroGivesItsAttributeBytes) {
  start(fixture::lzh({{"README.TXT", "lzh text", 0x21}, {"SYSTEM.BIN", "s", 0x26}, {"CAF\x90.TXT", "x", 0x20},
                      {"UTIL\\TOOL.COM", "\xC3", 0x20}}),
        "tools.lzh");
  auto seen = list();
  EXPECT_EQ(seen["README.TXT"].attr, 0x21);
  EXPECT_EQ(seen["SYSTEM.BIN"].attr, 0x26);
  EXPECT_EQ(seen["CAF\x90.TXT"].attr, 0x20);
  // The member name is given with a backslash, and the drive still shows a directory UTIL with the
  // file inside it.
  EXPECT_EQ(seen["UTIL"].attr, 0x10);
  EXPECT_EQ(seen["README.TXT"].date, 0x2A21);
  EXPECT_EQ(read("E:\\README.TXT"), "lzh text");
  EXPECT_EQ(read("E:\\UTIL\\TOOL.COM"), "\xC3");
}

TEST_F(ArchiveDriveTest, SelfExtractingZipIsReadPastItsProgram) {
  start(fixture::zip({{"INSIDE.TXT", "inside"}}, std::string("MZ") + std::string(500, '\x90')), "setup.exe");
  EXPECT_EQ(list().count("INSIDE.TXT"), 1u);
  EXPECT_EQ(read("E:\\INSIDE.TXT"), "inside");
}

TEST_F(ArchiveDriveTest, Utf8NamesGoThroughTheCodePageAndGetShortNames) {
  Member cafe{"caf\xC3\xA9.txt", "utf8"};
  cafe.utf8 = true;
  cafe.dos = false;
  // The literal is split before "e" because a hex escape takes in every hex digit that follows,
  // and "\x9Fe" would be one escape.
  const std::string long_name = "Gr\xC3\xBC\xC3\x9F" "e an alle.text";
  Member long_one{long_name, "long"};
  long_one.utf8 = true;
  long_one.dos = false;
  start(fixture::zip({cafe, long_one}));
  auto seen = list();
  // C3 A9 is a small e with acute in UTF-8. DOS names are upper case, so it becomes the capital
  // letter, the single byte 90 in code page 437.
  EXPECT_EQ(seen.count("CAF\x90.TXT"), 1u);
  // By the rule of host files' short names.
  EXPECT_EQ(seen.count(short_names({long_name})[0]), 1u);
  EXPECT_EQ(read("E:\\CAF\x90.TXT"), "utf8");
  EXPECT_EQ(drives->shown_path("E:\\CAF\x90.TXT"), archive + "/caf\xC3\xA9.txt");
}

TEST_F(ArchiveDriveTest, AnOldMethodNoReaderCanReadFailsToOpenAndNothingElse) {
  Member shrunk{"OLD.TXT", "\x01\x02garbage"};
  shrunk.method = 1;  // shrink, which only Info-ZIP's unzip reads (and this is no shrunk data)
  start(fixture::zip({shrunk, {"NEW.TXT", "fine"}}));
  // Listing needs only the archive's record of the member, not its data, so the unreadable one
  // still shows and the failure comes at open.
  EXPECT_EQ(list().count("OLD.TXT"), 1u);
  EXPECT_EQ(drives->open("E:\\OLD.TXT", StreamMode::ReadBinary), -1);
  EXPECT_EQ(read("E:\\NEW.TXT"), "fine");
}

TEST_F(ArchiveDriveTest, DiskFiguresAreTheArchivesSize) {
  std::string big(300000, 'b');
  start(fixture::zip({{"BIG.DAT", big}}));
  FatInfo info;
  // fat_info counts drives from 1, unlike set_drive, where E: is 4.
  ASSERT_EQ(drives->fat_info(5, info), 0);  // E:
  const uint64_t size = uint64_t(big.size()) + 100;  // the headers around it
  const uint64_t held = uint64_t(info.clusters) * info.sectors_per_cluster * info.bytes_per_sector;
  // The space reported may be rounded up to whole clusters but by less than one. With clusters of
  // a single 512-byte sector, it would have to lie between 300000 and 300611.
  EXPECT_GE(held, size - 100);
  EXPECT_LT(held, size + uint64_t(info.sectors_per_cluster) * info.bytes_per_sector);
  EXPECT_EQ(info.bytes_per_sector, 512);
}

TEST_F(ArchiveDriveTest, LinksInAnArchiveAreLeftOut) {
  disk.mkdir("t");
  disk.write("t/real.txt", "real");
  ASSERT_EQ(symlink("/etc/passwd", (disk.path() + "/t/link.txt").c_str()), 0);
  ASSERT_EQ(link((disk.path() + "/t/real.txt").c_str(), (disk.path() + "/t/hard.txt").c_str()), 0);
  // tar stores the second name it meets for the same inode as a link to the first. real.txt must
  // therefore come before hard.txt, or REAL.TXT would be the entry left out.
  ASSERT_EQ(system(("cd '" + disk.path() + "/t' && tar cf ../links.tar real.txt hard.txt link.txt").c_str()), 0);
  Drives::Config c;
  c.roots['C'] = disk.path();
  c.roots['E'] = disk.path() + "/links.tar";
  c.cwd = disk.path();
  drives = std::make_unique<Drives>(c);
  auto seen = list();
  EXPECT_EQ(seen.count("REAL.TXT"), 1u);
  EXPECT_EQ(seen.count("LINK.TXT"), 0u);
  EXPECT_EQ(seen.count("HARD.TXT"), 0u);
}

TEST_F(ArchiveDriveTest, AFileThatIsNoArchiveIsNoDrive) {
  start("just some text\n", "notes.txt");
  FindRecord r;
  EXPECT_EQ(drives->find_first("E:\\*.*", 0x16, r), -1);
  // The result of the switch is read back through get_drive: 2 is C:, the drive of the starting
  // directory, so E: was not selected.
  drives->set_drive(4);
  EXPECT_EQ(drives->get_drive(), 2);
}

}  // namespace
}  // namespace host::dosfs
