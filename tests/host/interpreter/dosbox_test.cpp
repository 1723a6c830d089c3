#include "host/interpreter/dosbox.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/dosfs/drives.h"
#include "host/interpreter/command_interpreter.h"
#include "recording_session.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

namespace fs = std::filesystem;
using kob::test::TempDir;

// Sets variables for one test and puts back what was there.
class EnvGuard {
 public:
  // Sets the variable, or removes it when value is null. The old value is saved on the first call
  // for a name only, so setting it twice in one test still restores what was there before the
  // test.
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = getenv(name);
      // nullopt records that the variable was not set, which differs from being set to an empty
      // string.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvGuard() {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

using Session = RecordingSession;

// Returns the part of the configuration after the "[autoexec]\n" heading, whose length is the 11
// added here.
std::string autoexec_of(const DosboxRun& run) {
  std::string text, error;
  EXPECT_TRUE(dosbox_config(run, text, error)) << error;
  return text.substr(text.find("[autoexec]\n") + 11);
}

TEST(DosboxConfigTest, MountsEachDriveAtItsLetterAndRunsTheProgramInItsDirectory) {
  DosboxRun run;
  run.mounts = {{'C', "/"}, {'D', "/home/u/my games"}, {'E', "/srv/100%/data/"}};
  run.drive = 'D';
  run.dir = "\\DOOM";
  run.program = "D:DOOM.EXE";
  run.args = {"-warp", "1", "%PATH%"};
  EXPECT_EQ(autoexec_of(run),
            "@ECHO OFF\n"
            "MOUNT C \"/\"\n"
            "MOUNT D \"/home/u/my games/\"\n"
            "MOUNT E \"/srv/100%%/data/\"\n"
            "D:\n"
            "CD \\DOOM\n"
            "CLS\n"
            "D:DOOM.EXE -warp 1 %%PATH%%\n"
            "PAUSE\n"
            "EXIT\n");
  run.pause = false;
  EXPECT_EQ(autoexec_of(run).substr(autoexec_of(run).find("D:DOOM")), "D:DOOM.EXE -warp 1 %%PATH%%\nEXIT\n");
}

TEST(DosboxConfigTest, WhatWouldBreakOrAddAnAutoexecLineIsRefused) {
  const struct {
    const char* what;
    std::string mount, arg;
  } cases[] = {
      {"a double quote in a host path", "/home/u/say \"hi\"", "x"},
      {"a line feed in a host path", "/home/u/a\nMOUNT Q /", "x"},
      {"a line feed in an argument", "/", "x\nDEL C:\\*.*"},
      {"a carriage return in an argument", "/", "x\rDEL"},
      {"another control character", "/", std::string("a\x1a", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DosboxRun run;
    run.mounts = {{'C', c.mount}};
    run.program = "C:GAME.EXE";
    run.args = {c.arg};
    std::string text = "untouched", error;
    EXPECT_FALSE(dosbox_config(run, text, error));
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(error.empty());
  }
}

// Drives C: and D: over a temporary tree, for planning runs.
struct Planning {
  // D: lies inside C:'s tree, so one host directory can be reached through two letters. The start
  // directory is only a path at this point; the tests create it later by writing files into it.
  explicit Planning(const std::string& start) {
    disk.mkdir("my games");
    dosfs::Drives::Config config;
    config.roots['C'] = disk.path();
    config.roots['D'] = disk.path() + "/my games";
    config.cwd = disk.path() + "/" + start;
    drives = std::make_unique<dosfs::Drives>(config);
  }
  // Plans a run of the file at host_rel below the tree, called dos_name on the DOS side, with the
  // fixed argument "A1". A failed plan is reported with its error text.
  DosboxRun plan(const std::string& host_rel, const std::string& dos_name) {
    DosboxRun run;
    std::string error;
    EXPECT_TRUE(plan_dosbox_run(*drives, *drives, root() + "/" + host_rel, dos_name, {"A1"}, link_dir(), run, error))
        << error;
    return run;
  }
  // Planned paths are compared as strings, so symbolic links in the temporary path have to be
  // resolved first.
  std::string root() const { return fs::canonical(disk.path()).string(); }
  // Names a directory that is not created here. The long-name test finds it, with the link inside,
  // after planning.
  std::string link_dir() const { return links.path() + "/link"; }
  TempDir disk, links;
  std::unique_ptr<dosfs::Drives> drives;
};

// Joins the mounts in order, as in "C=/a;D=/b;", so one comparison covers letters, directories and
// their sequence.
std::string mounts_of(const DosboxRun& run) {
  std::string s;
  for (const DosboxMount& m : run.mounts) s += std::string(1, m.letter) + "=" + m.host_dir + ";";
  return s;
}

TEST(DosboxPlanTest, PlainNamesRunWhereWeAreWithTheSameDrives) {
  Planning p("GAMES/DOOM");
  p.disk.write("GAMES/DOOM/DOOM.EXE", "MZ");
  ASSERT_EQ(p.drives->change_dir("\\games\\doom"), 0);
  DosboxRun run = p.plan("GAMES/DOOM/DOOM.EXE", "DOOM.EXE");
  EXPECT_EQ(mounts_of(run), "C=" + p.root() + ";D=" + p.root() + "/my games;");
  EXPECT_EQ(run.drive, 'C');
  EXPECT_EQ(run.dir, "\\GAMES\\DOOM");
  EXPECT_EQ(run.program, "C:DOOM.EXE");
  EXPECT_EQ(run.args, std::vector<std::string>{"A1"});
}

TEST(DosboxPlanTest, LongHostNamesGetALetterOfTheirOwn) {
  Planning p("Long Directory");
  p.disk.write("Long Directory/My Long Program.com", "\xc3");
  p.disk.write("Long Directory/PLAIN.COM", "\xc3");
  p.disk.write("TOOLS/TOOL.COM", "\xc3");
  const std::string dir = p.root() + "/Long Directory";

  // The directory DOSBox might name otherwise becomes the current drive.
  DosboxRun run = p.plan("Long Directory/PLAIN.COM", "PLAIN.COM");
  EXPECT_EQ(mounts_of(run), "C=" + p.root() + ";D=" + p.root() + "/my games;E=" + dir + ";");
  EXPECT_EQ(run.drive, 'E');
  EXPECT_EQ(run.dir, "\\");
  EXPECT_EQ(run.program, "E:PLAIN.COM");

  // A long program name: a link under our short name, on a letter of its own.
  run = p.plan("Long Directory/My Long Program.com", "MYLONG~1.COM");
  EXPECT_EQ(run.drive, 'E');
  EXPECT_EQ(run.program, "F:\\MYLONG~1.COM");
  EXPECT_EQ(run.mounts.back().host_dir, p.link_dir());
  EXPECT_EQ(fs::read_symlink(p.link_dir() + "/MYLONG~1.COM").string(), dir + "/My Long Program.com");

  // A program elsewhere is started from its own directory's letter; we stay.
  ASSERT_EQ(p.drives->change_dir("\\"), 0);
  run = p.plan("TOOLS/TOOL.COM", "TOOLS\\TOOL.COM");
  EXPECT_EQ(run.drive, 'C');
  EXPECT_EQ(run.dir, "\\");
  EXPECT_EQ(run.program, "E:\\TOOL.COM");
  EXPECT_EQ(run.mounts.back().host_dir, p.root() + "/TOOLS");
}

// A stand-in for DOSBox that keeps what it was given.
struct FakeDosbox {
  // The script first changes to its own directory so that its records land there, which means the
  // configuration path must be absolute. It copies the configuration because the original is gone
  // after the run, and notes the directory it was in so that its removal can be checked.
  FakeDosbox() {
    path = out.write("dosbox",
                     "#!/bin/sh\n"
                     "cd \"" + out.path() + "\"\n"
                     "echo \"$1\" > args.txt\n"
                     "cat \"$2\" > conf.txt\n"
                     "echo \"$SDL_VIDEODRIVER\" > video.txt\n"
                     "dirname \"$2\" > tmpdir.txt\n");
    chmod(path.c_str(), 0755);
  }
  TempDir out;
  std::string path;
};

struct Launching {
  Launching() {
    settings.dosbox = dosbox.path;
    settings.x11_display = ":0";
    m.disk.write("GAME.COM", "\xc3");
    m.disk.write("RUN.BAT", "GAME.COM /X\r\n");
  }
  // The interpreter as the settings stand now.
  int run(const char* line) { return CommandInterpreter(*m.drives, *m.drives, settings).run(line, session); }
  EnvGuard env;  // PATH, which the search reads as the children do
  Settings settings;
  FakeDosbox dosbox;
  kob::test::TestMachine m;
  Session session;
};

TEST(DosboxRunTest, ADosProgramRunsInTheEmulatorWithAGeneratedConfigurationRemovedAfterwards) {
  for (const char* line : {"GAME.COM", "RUN.BAT"}) {
    SCOPED_TRACE(line);
    Launching t;
    EXPECT_EQ(t.run(line), 0);
    // DOSBox draws in its own window: our screen stays and says so.
    EXPECT_EQ(t.session.printed, "GAME.COM runs in DOSBox's window\n");
    EXPECT_EQ(t.session.handed, 0);
    EXPECT_EQ(t.session.taken, 0);
    EXPECT_EQ(t.session.awaited, 1) << "DOSBox's PAUSE was the wait for a key";
    EXPECT_EQ(t.dosbox.out.read("args.txt"), "-conf\n");
    EXPECT_EQ(t.dosbox.out.read("video.txt"), "x11\n") << "never SDL's drawing in our terminal";
    const std::string conf = t.dosbox.out.read("conf.txt");
    const bool batch = std::string(line) == "RUN.BAT";
    EXPECT_NE(conf.find("CLS\nC:GAME.COM" + std::string(batch ? " /X" : "") + "\nPAUSE\nEXIT\n"), std::string::npos)
        << conf;
    std::string tmp = t.dosbox.out.read("tmpdir.txt");
    tmp.pop_back();
    EXPECT_FALSE(fs::exists(tmp)) << "the private directory goes with the run";
  }
}

// DOSBox's PAUSE stands for KOB's wait only when the program was the last
// thing the line showed: a batch file's ECHO after it needs KOB's own.
TEST(DosboxRunTest, ABatchLineAfterTheProgramKeepsKobsWaitForAKey) {
  Launching t;
  t.m.disk.write("THEN.BAT", "GAME.COM\r\nECHO done\r\n");
  EXPECT_EQ(t.run("THEN.BAT"), 0);
  EXPECT_EQ(t.session.awaited, 0);
  t.settings.dosbox_pause = "off";
  EXPECT_EQ(t.run("GAME.COM"), 0);
  EXPECT_EQ(t.session.awaited, 0);
  EXPECT_EQ(t.dosbox.out.read("conf.txt").find("PAUSE"), std::string::npos);
}

TEST(DosboxRunTest, WithoutTheEmulatorOrADisplayOneLineSaysSoAndNothingChanges) {
  const struct {
    const char* what;
    const char* command;  // null: the fake
    const char* display;
    const char* message;
  } cases[] = {
      {"no such command", "/nonexistent/dosbox", ":0", kNeedsDosbox},
      {"a name not on PATH", "no-such-dosbox-here", ":0", kNeedsDosbox},
      {"no display", nullptr, nullptr, kNeedsDisplay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Launching t;
    if (c.command) t.settings.dosbox = c.command;
    t.settings.x11_display = c.display ? c.display : "";
    auto listing = [&] {
      std::string s;
      for (const auto& e : fs::recursive_directory_iterator(t.m.disk.path())) s += e.path().string() + ";";
      return s;
    };
    const std::string before = listing();
    EXPECT_EQ(t.run("GAME.COM"), -1);
    EXPECT_EQ(t.session.printed, c.message);
    EXPECT_EQ(t.session.handed, 0);
    EXPECT_FALSE(t.dosbox.out.exists("args.txt"));
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(t.m.disk.read("GAME.COM"), "\xc3");
  }
}

// Files of this process take no more than a few bytes while it stands, as
// on a file system that is full.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);  // the write fails instead
    const rlimit limit{bytes, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

// DOSBox given part of its configuration would run another autoexec than
// ours: where the whole cannot be written, it is not started.
TEST(DosboxRunTest, AConfigurationNotWrittenWholeStartsNoEmulator) {
  Launching t;
  const int status = [&] {
    const FileSizeLimit full(16);
    return t.run("GAME.COM");
  }();
  EXPECT_EQ(status, -1);
  EXPECT_EQ(t.session.printed, kDosboxFailed);
  EXPECT_FALSE(t.dosbox.out.exists("args.txt"));
  EXPECT_EQ(t.session.awaited, 0) << "no DOSBox PAUSE stood for KOB's wait";
}

TEST(DosboxRunTest, OffRunsTheFileOnTheHostAsBefore) {
  Launching t;
  t.settings.dosbox = "off";
  chmod((t.m.disk.path() + "/GAME.COM").c_str(), 0755);
  EXPECT_EQ(t.run("GAME.COM"), -1);
  EXPECT_EQ(t.session.printed, "Bad command or file name\n") << "the host cannot run a DOS image";
  EXPECT_EQ(t.session.handed, 1);
  EXPECT_FALSE(t.dosbox.out.exists("args.txt"));
}

// The emulator KOB looks for itself is never taken from the directory being
// browsed, which an empty PATH entry would name: a DOS collection may hold a
// file called dosbox.
TEST(DosboxRunTest, TheDefaultEmulatorIsNotTakenFromTheCurrentDirectory) {
  Launching t;
  t.settings.dosbox.clear();
  t.env.set("PATH", ":/nonexistent");
  const std::string planted = t.m.disk.write("dosbox", "#!/bin/sh\ntouch \"" + t.dosbox.out.path() + "/args.txt\"\n");
  chmod(planted.c_str(), 0755);
  EXPECT_EQ(t.run("GAME.COM"), -1);
  EXPECT_EQ(t.session.printed, kNeedsDosbox);
  EXPECT_FALSE(t.dosbox.out.exists("args.txt"));
}

}  // namespace
}  // namespace host::interpreter
