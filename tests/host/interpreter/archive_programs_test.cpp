// Programs and COPY on a drive that is an archive or a CD image: a DOS
// program runs in DOSBox over the image, or the archive unpacked; a host
// program does not start; COPY reads members through the drive layer.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "host/dosfs/drives.h"
#include "host/interpreter/command_interpreter.h"
#include "host/interpreter/dosbox.h"
#include "recording_session.h"
#include "support/machine.h"
#include "tests/host/dosfs/archive_fixtures.h"

namespace host::interpreter {
namespace {

namespace fs = std::filesystem;
using dosfs::fixture::Member;
using kob::test::TempDir;

// C: over a directory, E: over an archive made there.
struct OnArchive {
  explicit OnArchive(const std::vector<Member>& members, const std::string& name = "games.zip") {
    archive = disk.path() + "/" + name;
    dosfs::fixture::write_file(archive, dosfs::fixture::zip(members));
    dosfs::Drives::Config c;
    c.roots['C'] = disk.path();
    c.roots['E'] = archive;
    c.cwd = disk.path();
    drives = std::make_unique<dosfs::Drives>(c);
  }
  TempDir disk;
  std::string archive;
  std::unique_ptr<dosfs::Drives> drives;
  RecordingSession session;
};

TEST(ArchiveProgramTest, AHostProgramInAnArchiveDoesNotStart) {
  OnArchive t({{"TOOL.COM", "#!/bin/sh\ntouch /tmp/never\n"}, {"BIN/RUN.EXE", std::string("\x7f" "ELF", 4)}});
  CommandInterpreter interpreter(*t.drives, *t.drives);
  t.drives->set_drive(4);
  EXPECT_EQ(interpreter.run("TOOL", t.session), -1);
  EXPECT_EQ(t.session.printed, "Cannot execute a host program from an archive\n");
  t.session.printed.clear();
  EXPECT_EQ(interpreter.run("E:\\BIN\\RUN.EXE", t.session), -1);
  EXPECT_EQ(t.session.printed, "Cannot execute a host program from an archive\n");
  EXPECT_EQ(t.session.handed, 0);
}

TEST(ArchiveProgramTest, ADosProgramInAnArchiveRunsFromItUnpackedUnderOurNames) {
  OnArchive t({{"GAMES/MAKER.COM", "\xB4\x4C\xCD\x21"}, {"Long name.dat", "long"}, {"../EVIL.TXT", "evil"}});
  t.drives->set_drive(4);
  ASSERT_EQ(t.drives->change_dir("GAMES"), 0);
  TempDir run_dir;
  DosboxRun run;
  std::string error;
  ASSERT_TRUE(plan_volume_run(*t.drives, *t.drives, "maker.com", {"A1"}, run_dir.path() + "/unpacked", run, error))
      << error;
  const std::string unpacked = run_dir.path() + "/unpacked/E";
  bool c_mounted = false, e_mounted = false;
  for (const DosboxMount& m : run.mounts) {
    c_mounted |= m.letter == 'C' && !m.cd_image;
    e_mounted |= m.letter == 'E' && m.host_dir == unpacked && !m.cd_image;
  }
  EXPECT_TRUE(c_mounted);
  EXPECT_TRUE(e_mounted);
  EXPECT_EQ(run.drive, 'E');
  EXPECT_EQ(run.dir, "\\GAMES");
  EXPECT_EQ(run.program, "E:MAKER.COM");  // with its drive: never one of DOSBox's own commands
  EXPECT_EQ(run.args, std::vector<std::string>{"A1"});
  EXPECT_TRUE(fs::exists(unpacked + "/GAMES/MAKER.COM"));
  EXPECT_TRUE(fs::exists(unpacked + "/LONGNA~1.DAT"));  // the name DOSBox must see
  EXPECT_FALSE(fs::exists(run_dir.path() + "/unpacked/EVIL.TXT"));
  EXPECT_FALSE(fs::exists(run_dir.path() + "/EVIL.TXT"));
}

// DOSBox starts every drive but the current one at its root: a program named
// relative to another drive's directory is named from that root for it.
TEST(ArchiveProgramTest, AProgramOnAnotherDriveIsTheOneInThatDrivesDirectory) {
  OnArchive t(std::vector<Member>{{"GAMES/MAKER.COM", "\xB4\x4C\xCD\x21"}, {"MAKER.COM", "\xCD\x20"}});
  t.drives->set_drive(4);
  ASSERT_EQ(t.drives->change_dir("GAMES"), 0);
  t.drives->set_drive(2);
  TempDir run_dir;
  DosboxRun run;
  std::string error, config;
  ASSERT_TRUE(plan_volume_run(*t.drives, *t.drives, "e:maker.com", {}, run_dir.path() + "/unpacked", run, error))
      << error;
  EXPECT_EQ(run.drive, 'C');
  EXPECT_EQ(run.program, "E:\\GAMES\\MAKER.COM");
  EXPECT_TRUE(dosbox_config(run, config, error)) << error;
  EXPECT_EQ(t.drives->get_drive(), 2);  // the current drive as it was

  // At the root, the program's name is the root's.
  t.drives->set_drive(4);
  ASSERT_EQ(t.drives->change_dir("\\"), 0);
  t.drives->set_drive(2);
  TempDir again;
  ASSERT_TRUE(plan_volume_run(*t.drives, *t.drives, "E:MAKER.COM", {}, again.path() + "/unpacked", run, error))
      << error;
  EXPECT_EQ(run.program, "E:\\MAKER.COM");
}

// Started from a host directory whose long name DOSBox may shorten otherwise
// than we do, the run starts there through a letter of its own, as a
// program on a host drive does.
// DOSBox starts on the current drive: an archive there is unpacked too.
TEST(ArchiveProgramTest, WithAnotherArchiveCurrentTheRunStartsThere) {
  OnArchive t(std::vector<Member>{{"MAKER.COM", "\xB4\x4C\xCD\x21"}});
  const std::string other = t.disk.path() + "/other.zip";
  dosfs::fixture::write_file(other, dosfs::fixture::zip({{"WORK/DATA.TXT", "data"}}));
  dosfs::Drives::Config c;
  c.roots['C'] = t.disk.path();
  c.roots['E'] = t.archive;
  c.roots['F'] = other;
  c.cwd = t.disk.path();
  dosfs::Drives drives(c);
  drives.set_drive(5);
  ASSERT_EQ(drives.change_dir("WORK"), 0);
  TempDir run_dir;
  DosboxRun run;
  std::string error;
  ASSERT_TRUE(plan_volume_run(drives, drives, "E:MAKER.COM", {}, run_dir.path() + "/unpacked", run, error)) << error;
  std::map<char, std::string> mounted;
  for (const DosboxMount& m : run.mounts) mounted[m.letter] = m.host_dir;
  EXPECT_EQ(mounted['E'], run_dir.path() + "/unpacked/E");
  EXPECT_EQ(mounted['F'], run_dir.path() + "/unpacked/F");
  EXPECT_TRUE(fs::exists(run_dir.path() + "/unpacked/F/WORK/DATA.TXT"));
  EXPECT_EQ(run.drive, 'F');
  EXPECT_EQ(run.dir, "\\WORK");
  EXPECT_EQ(run.program, "E:\\MAKER.COM");  // named from its root, where DOSBox starts E:
}

TEST(ArchiveProgramTest, FromALongNamedHostDirectoryTheRunStartsInThatDirectory) {
  OnArchive t(std::vector<Member>{{"GAME.COM", "\xB4\x4C\xCD\x21"}});
  t.disk.mkdir("Long directory name");
  ASSERT_EQ(t.drives->change_dir("LONGDI~1"), 0);
  TempDir run_dir;
  DosboxRun run;
  std::string error, config;
  ASSERT_TRUE(plan_volume_run(*t.drives, *t.drives, "E:GAME.COM", {}, run_dir.path() + "/unpacked", run, error))
      << error;
  ASSERT_NE(run.drive, 'C');
  EXPECT_EQ(run.dir, "\\");
  bool there = false;
  for (const DosboxMount& m : run.mounts) there |= m.letter == run.drive && m.host_dir == t.drives->host_cwd();
  EXPECT_TRUE(there);
  EXPECT_EQ(run.program, "E:\\GAME.COM");
  EXPECT_TRUE(dosbox_config(run, config, error)) << error;

  // A plain name reads the same in both: our drive and directory.
  t.disk.mkdir("PLAIN");
  ASSERT_EQ(t.drives->change_dir("\\PLAIN"), 0);
  TempDir again;
  ASSERT_TRUE(plan_volume_run(*t.drives, *t.drives, "E:GAME.COM", {}, again.path() + "/unpacked", run, error))
      << error;
  EXPECT_EQ(run.drive, 'C');
  EXPECT_EQ(run.dir, "\\PLAIN");
}

// Within DOSBox's limits as a host program's run is: a drive whose path
// DOSBox cannot take is left out and named, and the program still runs.
TEST(ArchiveProgramTest, ADriveDosboxCannotMountIsLeftOutOfTheRun) {
  TempDir disk;
  std::string below = std::string(40, 'd');
  while (disk.path().size() + below.size() <= kDosboxMountPathMax) below += "/" + std::string(40, 'd');
  const std::string deep = disk.mkdir(below);
  const std::string archive = disk.path() + "/games.zip";
  dosfs::fixture::write_file(archive, dosfs::fixture::zip({{"GAME.COM", "\xB4\x4C\xCD\x21"}}));
  dosfs::Drives::Config c;
  c.roots['C'] = disk.path();
  c.roots['D'] = deep;
  c.roots['E'] = archive;
  c.cwd = disk.path();
  dosfs::Drives drives(c);
  drives.set_drive(4);
  TempDir run_dir;
  DosboxRun run;
  std::string error, config;
  ASSERT_TRUE(plan_volume_run(drives, drives, "GAME.COM", {}, run_dir.path() + "/unpacked", run, error)) << error;
  EXPECT_TRUE(dosbox_config(run, config, error)) << error;
  EXPECT_EQ(run.unmounted, "D:");
  for (const DosboxMount& m : run.mounts) EXPECT_NE(m.letter, 'D');
}

TEST(ArchiveProgramTest, ACdImageIsMountedAsOneAtItsLetter) {
  if (system("command -v genisoimage >/dev/null") != 0) GTEST_SKIP() << "no genisoimage";
  TempDir disk;
  disk.write("cd/GAME.COM", "\xB4\x4C\xCD\x21");
  const std::string iso = disk.path() + "/game.iso";
  ASSERT_EQ(system(("genisoimage -quiet -o '" + iso + "' '" + disk.path() + "/cd'").c_str()), 0);
  dosfs::Drives::Config c;
  c.roots['C'] = disk.path();
  c.roots['D'] = iso;
  c.cwd = disk.path();
  dosfs::Drives drives(c);
  drives.set_drive(3);
  DosboxRun run;
  std::string error, config;
  ASSERT_TRUE(plan_volume_run(drives, drives, "D:\\GAME.COM", {}, disk.path() + "/unpacked", run, error)) << error;
  ASSERT_TRUE(dosbox_config(run, config, error)) << error;
  EXPECT_NE(config.find("IMGMOUNT D \"" + iso + "\" -t iso\n"), std::string::npos) << config;
  EXPECT_EQ(config.find("\nMOUNT D "), std::string::npos) << config;
  EXPECT_FALSE(fs::exists(disk.path() + "/unpacked"));  // a CD is not unpacked

  // A program on a host drive sees the CD at its letter too.
  const std::string host_program = disk.write("RUN.COM", "\xB4\x4C\xCD\x21");
  drives.set_drive(2);
  ASSERT_TRUE(plan_dosbox_run(drives, drives, fs::canonical(host_program).string(), "RUN.COM", {},
                              disk.path() + "/link", run, error))
      << error;
  bool cd = false;
  for (const DosboxMount& m : run.mounts) cd |= m.letter == 'D' && m.cd_image && m.host_dir == iso;
  EXPECT_TRUE(cd);
}

TEST(ArchiveCopyTest, AMemberCopiesOutWholeWithItsDateAndIntoTheArchiveNothingGoes) {
  std::string big;
  for (int i = 0; i < 100000; ++i) big += char('0' + i % 10);
  Member long_one{"Long file name.txt", "long one", 0x20, 0x7000, 0x1C41};
  long_one.dos = false;
  OnArchive t({{"BIG.DAT", big, 0x20, 0x6000, 0x2A21}, long_one});
  CommandInterpreter interpreter(*t.drives, *t.drives);
  ASSERT_EQ(interpreter.run("COPY E:\\BIG.DAT C:\\", t.session), 0);
  EXPECT_EQ(t.session.printed, "        1 file(s) copied\n");
  EXPECT_EQ(t.disk.read("BIG.DAT"), big);
  struct stat st;
  ASSERT_EQ(stat((t.disk.path() + "/BIG.DAT").c_str(), &st), 0);
  struct tm noon {};
  noon.tm_year = 101;
  noon.tm_mday = 1;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  EXPECT_EQ(st.st_mtime, mktime(&noon));
  // Under its own name: the one the archive stores.
  ASSERT_EQ(interpreter.run("COPY E:\\LONGFI~1.TXT C:", t.session), 0);
  EXPECT_EQ(t.disk.read("Long file name.txt"), "long one");

  const std::string before = t.disk.read("games.zip");
  for (const char* line : {"COPY C:\\BIG.DAT E:\\", "COPY C:\\BIG.DAT E:NEW.DAT"}) {
    SCOPED_TRACE(line);
    t.session.printed.clear();
    EXPECT_NE(interpreter.run(line, t.session), 0);
    EXPECT_EQ(t.session.printed, "Access denied\n        0 file(s) copied\n");
  }
  t.drives->set_drive(4);
  t.session.printed.clear();
  EXPECT_NE(interpreter.run("COPY C:\\BIG.DAT", t.session), 0);  // into the current directory: the archive
  EXPECT_EQ(t.session.printed, "Access denied\n        0 file(s) copied\n");
  EXPECT_EQ(t.disk.read("games.zip"), before);
}

// A stored name is outside input: one that a terminal would read as
// commands, or that the host cannot take, is not made a host file's name; the
// copy takes its DOS name instead.
TEST(ArchiveCopyTest, AStoredNameWithControlCharactersOrTooLongCopiesUnderItsDosName) {
  Member escape{"\x1b]0;owned\x07.txt", "esc"};
  escape.dos = false;
  escape.utf8 = true;
  Member tab{"tab\there.txt", "tab"};
  tab.dos = false;
  Member too_long{std::string(300, 'x') + ".txt", "long"};
  too_long.dos = false;
  OnArchive t({escape, tab, too_long});
  std::map<std::string, std::string> dos_names;  // contents to the DOS name the archive's member got
  FindRecord r;
  for (int got = t.drives->find_first("E:\\*.*", 0, r); got == 0; got = t.drives->find_next(r)) {
    const int h = t.drives->open((std::string("E:\\") + r.name).c_str(), StreamMode::ReadBinary);
    char buf[16];
    const int n = t.drives->read_block(h, buf, sizeof buf);
    t.drives->close(h);
    dos_names[std::string(buf, size_t(std::max(n, 0)))] = r.name;
  }
  ASSERT_EQ(dos_names.size(), 3u);
  CommandInterpreter interpreter(*t.drives, *t.drives);
  TempDir out;
  for (const char* contents : {"esc", "tab", "long"}) {
    SCOPED_TRACE(contents);
    const std::string name = dos_names[contents];
    t.session.printed.clear();
    ASSERT_EQ(interpreter.run("COPY E:\\" + name + " C:\\", t.session), 0) << t.session.printed;
    EXPECT_EQ(t.disk.read(name), contents);
  }
  for (const auto& entry : fs::directory_iterator(t.disk.path())) {
    const std::string name = entry.path().filename().string();
    for (char c : name) EXPECT_FALSE(uint8_t(c) < 0x20 || c == 0x7f) << name;
  }
}

}  // namespace
}  // namespace host::interpreter
