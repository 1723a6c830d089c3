// The drives and their places: roots, current directories, links out.
#include <filesystem>

#include "host/dosfs/drives_fixture.h"

namespace host::dosfs {
namespace {

// Each ".." met at the root is dropped rather than refused, so the rest of the path still counts:
// \..\..\SUB starts at C:\, loses both "..", and ends in C:\SUB.
TEST_F(DrivesTest, DotDotAtADriveRootStaysThere) {
  disk.mkdir("SUB");
  start();
  EXPECT_EQ(drives->change_dir(".."), 0);
  EXPECT_EQ(cwd(), "C:\\");
  EXPECT_EQ(drives->change_dir("\\..\\..\\SUB"), 0);
  EXPECT_EQ(cwd(), "C:\\SUB");
  EXPECT_EQ(drives->change_dir("..\\..\\.."), 0);
  EXPECT_EQ(cwd(), "C:\\");
  EXPECT_EQ(drives->host_cwd(), disk.path());
}

// Drive numbers count from 0 for A:, so 2 is C:, 3 is D: and 25 is Z:. Each drive keeps its own
// current directory, and a change through D: moves only D:'s; get_cwd and the process's working
// directory answer for the current drive.
TEST_F(DrivesTest, ChdirWithADriveLetterKeepsTheCurrentDrive) {
  TempDir other;
  other.mkdir("Deep/Er");
  disk.mkdir("SUB");
  Drives::Config c;
  c.roots['C'] = disk.path();
  c.roots['D'] = other.path();
  c.cwd = disk.path() + "/SUB";
  Drives d(c);
  char buf[66];
  EXPECT_EQ(d.get_drive(), 2);
  ASSERT_EQ(d.change_dir("D:\\DEEP\\ER"), 0);
  EXPECT_EQ(d.get_drive(), 2);
  ASSERT_EQ(d.get_cwd(buf, 66), 0);
  EXPECT_STREQ(buf, "C:\\SUB");
  char host[PATH_MAX];
  EXPECT_EQ(std::string(getcwd(host, sizeof host)), disk.path() + "/SUB");  // the process follows
  d.set_drive(3);
  ASSERT_EQ(d.get_cwd(buf, 66), 0);
  EXPECT_STREQ(buf, "D:\\DEEP\\ER");
  EXPECT_EQ(std::string(getcwd(host, sizeof host)), other.path() + "/Deep/Er");
  d.set_drive(25);  // unmapped: the current drive stays
  EXPECT_EQ(d.get_drive(), 3);
  EXPECT_EQ(d.change_dir("Q:\\"), -1);
  EXPECT_EQ(d.change_dir(""), -1);
  ASSERT_EQ(d.get_cwd(buf, 66), 0);
  EXPECT_STREQ(buf, "D:\\DEEP\\ER");
}

// Both roots contain the start directory; the longer one, Inner, wins, so the start is E:\SUB and
// not C:\INNER\SUB. dos_path_of picks the drive the same way.
TEST_F(DrivesTest, StartsOnTheDriveWithTheLongestMatchingRoot) {
  disk.mkdir("Inner/Sub");
  Drives::Config c;
  c.roots['C'] = disk.path();
  c.roots['E'] = disk.path() + "/Inner";
  c.cwd = disk.path() + "/Inner/Sub";
  Drives d(c);
  char buf[66];
  EXPECT_EQ(d.get_drive(), 4);
  ASSERT_EQ(d.get_cwd(buf, 66), 0);
  EXPECT_STREQ(buf, "E:\\SUB");
  // Neither file exists on the host, yet each gets the name it would have. "x y" loses its space
  // and so needs a tail, XY~1; "elsewhere" has nine characters, so six are kept before the tail,
  // ELSEWH~1. A path under no root gives an empty string.
  EXPECT_EQ(d.dos_path_of(disk.path() + "/Inner/Sub/x y.txt"), "E:\\SUB\\XY~1.TXT");
  EXPECT_EQ(d.dos_path_of(disk.path() + "/elsewhere"), "C:\\ELSEWH~1");
  EXPECT_EQ(d.dos_path_of("/proc"), "");
}

TEST_F(DrivesTest, CurrentPathLongerThanTheBufferFails) {
  // C:\ + 7 names of 8 characters + 6 backslashes = 65 characters: fits 66 bytes.
  std::string rel = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG";
  disk.mkdir(rel + "/H");
  start(rel);
  EXPECT_EQ(cwd().size(), 65u);
  // The change itself succeeds although the path grows by \H to 67 characters and, with its final
  // NUL, needs 68 bytes; only reading it into 66 fails.
  ASSERT_EQ(drives->change_dir("H"), 0);
  char buf[66];
  memset(buf, '#', sizeof buf);
  EXPECT_EQ(drives->get_cwd(buf, 66), -1);
  EXPECT_EQ(buf[0], '#');  // untouched
  char big[80];
  EXPECT_EQ(drives->get_cwd(big, 80), 0);
  EXPECT_EQ(std::string(big).size(), 67u);
}

TEST_F(DrivesTest, AWorkingDirectoryDeletedMeanwhile) {
  disk.mkdir("GONE");
  start("GONE");
  // Removed while it is both C:'s current directory and the process's. The remembered path is
  // still reported, a lookup or a new file in it fails, and ".." still leads out because the
  // parent exists.
  ASSERT_EQ(rmdir(path("GONE").c_str()), 0);
  EXPECT_EQ(list(), (Names{".", ".."}));
  EXPECT_EQ(cwd(), "C:\\GONE");
  EXPECT_EQ(drives->open("NEW.TXT", StreamMode::WriteText), -1);
  EXPECT_EQ(drives->get_attributes("X"), -1);
  EXPECT_EQ(drives->change_dir(".."), 0);
  EXPECT_EQ(cwd(), "C:\\");
}

// A DOS program can never leave its drive: links that lead out of it, or
// nowhere, are no part of the drive; links within it work as the entries they name.
TEST_F(DrivesTest, LinksLeadingOutOfTheDriveAreNoPartOfIt) {
  TempDir outside;
  outside.write("SECRET.TXT", "keep");
  disk.write("SUB/IN.TXT", "inside");
  ASSERT_EQ(symlink(outside.path().c_str(), path("OUT").c_str()), 0);
  ASSERT_EQ(symlink((outside.path() + "/SECRET.TXT").c_str(), path("LINK.TXT").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/x", path("DANGLE").c_str()), 0);
  // A relative target is resolved from the directory that holds the link: ../SUB/IN.TXT, seen from
  // SUB, goes up to the drive's root and back down, so it stays inside.
  ASSERT_EQ(symlink("SUB", path("INSIDE").c_str()), 0);
  ASSERT_EQ(symlink("../SUB/IN.TXT", path("SUB/UP.TXT").c_str()), 0);
  ASSERT_EQ(symlink(path("SUB/IN.TXT").c_str(), path("SUB/ABS.TXT").c_str()), 0);  // within, by an absolute path
  // Taken before any call, so that a set_attributes that followed LINK.TXT to its target would
  // show as a changed mode at the end.
  const mode_t secret_mode = [&] {
    struct stat st;
    stat((outside.path() + "/SECRET.TXT").c_str(), &st);
    return st.st_mode;
  }();
  start();
  EXPECT_EQ(list(), (Names{"INSIDE", "SUB"}));
  EXPECT_EQ(list("LINK.TXT"), Names{});
  EXPECT_EQ(read_all("INSIDE\\IN.TXT"), "inside");
  EXPECT_EQ(read_all("SUB\\UP.TXT"), "inside");
  for (const char* p : {"INSIDE\\IN.TXT", "SUB\\UP.TXT", "SUB\\ABS.TXT"}) {
    std::string host;
    int attributes = -1;
    // open_source hands back a plain host descriptor, which the caller must close itself.
    // attributes starts at -1, so the 0 expected below must have been written by the call.
    const int fd = drives->open_source(p, host, attributes);
    EXPECT_GE(fd, 0) << p;
    EXPECT_EQ(attributes, 0) << p;
    if (fd >= 0) close(fd);
  }
  for (const char* p : {"LINK.TXT", "OUT\\SECRET.TXT"}) {
    EXPECT_EQ(drives->open(p, StreamMode::WriteText), -1) << p;
    EXPECT_EQ(drives->open(p, StreamMode::ReadBinary), -1) << p;
    EXPECT_EQ(drives->get_attributes(p), -1) << p;
    EXPECT_EQ(drives->set_attributes(p, 0x01), -1) << p;
    EXPECT_EQ(drives->delete_file(p), -1) << p;
    EXPECT_EQ(drives->rename_file(p, "MOVED.TXT"), -1) << p;
    EXPECT_EQ(drives->host_path(p), "") << p;
  }
  EXPECT_EQ(drives->open("OUT\\NEW.TXT", StreamMode::WriteText), -1);
  EXPECT_EQ(drives->make_dir("OUT\\NEWDIR"), -1);
  EXPECT_EQ(drives->change_dir("OUT"), -1);
  EXPECT_EQ(drives->open("DANGLE", StreamMode::WriteText), -1);
  EXPECT_EQ(drives->change_dir("INSIDE"), 0);
  EXPECT_EQ(read_all("IN.TXT"), "inside");
  EXPECT_EQ(outside.read("SECRET.TXT"), "keep");
  struct stat st;
  ASSERT_EQ(stat((outside.path() + "/SECRET.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode, secret_mode);
  EXPECT_FALSE(outside.exists("NEW.TXT") || outside.exists("NEWDIR"));
  EXPECT_FALSE(disk.exists("MOVED.TXT"));
  EXPECT_NE(access("/nonexistent/x", F_OK), 0);
}

// The drive is the directory its root names now: one removed and made again,
// or renamed away with another put in its place, is the one written and read.
TEST_F(DrivesTest, ARootMadeAgainIsTheDrive) {
  const std::string aside = disk.path() + ".aside";
  auto write_through_drive = [&](const char* dos) {
    const int h = drives->open(dos, StreamMode::WriteBinary);
    ASSERT_GE(h, 0) << dos;
    ASSERT_EQ(drives->write(h, "new", 3), 3);
    ASSERT_EQ(drives->close(h), 0);
  };
  for (bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "renamed away" : "removed");
    disk.write("SUB/OLD.TXT", "old");
    start();
    write_through_drive("SUB\\FIRST.TXT");  // the root is held from here on
    if (renamed) ASSERT_EQ(rename(disk.path().c_str(), aside.c_str()), 0);
    else std::filesystem::remove_all(disk.path());
    // Brings the root back under the same name as a different directory. A descriptor still held
    // on the old one would send SECOND.TXT there and would not find NOW.TXT.
    disk.write("SUB/NOW.TXT", "now");
    write_through_drive("SUB\\SECOND.TXT");
    EXPECT_EQ(disk.read("SUB/SECOND.TXT"), "new");
    std::string host;
    int attributes = -1;
    const int fd = drives->open_source("SUB\\NOW.TXT", host, attributes);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    EXPECT_FALSE(std::filesystem::exists(aside + "/SUB/SECOND.TXT"));
    std::filesystem::remove_all(aside);
    std::filesystem::remove_all(disk.path() + "/SUB");
  }
}

TEST_F(DrivesTest, RenamingTheCurrentDirectoryKeepsUsInIt) {
  disk.write("Old/Inner/F.TXT", "f");
  start("Old/Inner");
  // The process's working directory follows the renamed directory by itself, but the remembered
  // DOS path must have its leading part replaced: OLD\INNER becomes NEW\INNER.
  ASSERT_EQ(drives->rename_file("\\OLD", "\\NEW"), 0);
  EXPECT_EQ(cwd(), "C:\\NEW\\INNER");
  EXPECT_EQ(read_all("F.TXT"), "f");
}

// Another drive's root, any drive's current directory and what holds them stay.
TEST_F(DrivesTest, RemoveDirectoryLeavesEveryDrivesPlaces) {
  disk.mkdir("E");
  disk.mkdir("Outer/Inner");
  disk.mkdir("F/Cur");
  disk.mkdir("Free");
  Drives::Config c;
  c.roots = {{'C', disk.path()}, {'E', path("E")}, {'G', path("Outer/Inner")}, {'F', path("F")}};
  c.cwd = disk.path();
  drives = std::make_unique<Drives>(c);
  ASSERT_EQ(drives->change_dir("F:\\CUR"), 0);
  // All of these are empty directories that the host would let go, so the refusals come from the
  // drives' own check. E: and G: have their roots below C:'s, and F:\CUR is the same directory as
  // C:\F\CUR.
  for (const char* dir : {"\\E", "\\OUTER\\INNER", "\\F\\CUR", "E:\\", "E:."}) {
    EXPECT_EQ(drives->remove_dir(dir), -1) << dir;
  }
  EXPECT_TRUE(disk.exists("E") && disk.exists("Outer/Inner") && disk.exists("F/Cur"));
  EXPECT_EQ(drives->remove_dir("\\FREE"), 0);
}

TEST_F(DrivesTest, DriveFiguresFromTheHost) {
  start();
  FatInfo info;
  // Drive numbers here count from 1, with 0 for the current drive, so C: is 3; get_drive calls the
  // same drive 2.
  ASSERT_EQ(drives->fat_info(0, info), 0);
  EXPECT_EQ(info.bytes_per_sector, 512);
  EXPECT_EQ(info.fat_id, 0xF8);
  EXPECT_GE(info.sectors_per_cluster, 1);
  EXPECT_GT(info.clusters, 0);
  EXPECT_EQ(drives->fat_info(3, info), 0);
  EXPECT_EQ(drives->fat_info(4, info), -1);  // D: is not mapped
}

}  // namespace
}  // namespace host::dosfs
