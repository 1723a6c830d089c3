// What DOSBox's shell and its limits allow: program lines it can read only
// as their file, and drives that do not fit its autoexec left out with a word.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/dosfs/drives.h"
#include "host/interpreter/command_interpreter.h"
#include "host/interpreter/dosbox.h"
#include "recording_session.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

using kob::test::TempDir;

TEST(DosboxProgramLineTest, OnlyADriveAndPlainNamesReachTheAutoexec) {
  const struct {
    const char* program;
    bool safe;
  } cases[] = {
      {"C:GAME.COM", true},    {"E:\\DEL.COM", true},  {"C:%GAME.COM", true}, {"C:#GAME.COM", true},
      {"DEL.COM", false},      {"@GAME.COM", false},   {"#GAME.COM", false},  {"C:", false},
      {"C:\\SUB\\X.COM", true},  {"C:SUB\\DEL.COM", true}, {"c:game.com", false},  {"C:A B.COM", false},
      {"Z:\\MOUNT.COM", false}, {"C:GAME.COM|DEL", false}, {"C:CON.COM", false}, {"C:SUB\\\\X.COM", false},
      {"C:\\SUB\\", false},    {"C:\\", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(dosbox_program_safe(c.program), c.safe);
    DosboxRun run;
    run.mounts = {{'C', "/"}};
    run.program = c.program;
    std::string text, error;
    EXPECT_EQ(dosbox_config(run, text, error), c.safe);
    if (!c.safe) {
      EXPECT_EQ(error, kBadCommand);
    }
  }
}

// Drives A: to Y: each over a directory with a long name, C: the current one.
struct ManyDrives {
  explicit ManyDrives(size_t name_length) {
    dosfs::Drives::Config config;
    for (char l = 'A'; l <= 'Y'; ++l)
      config.roots[l] = disk.mkdir(std::string(1, l) + std::string(name_length - 1, 'x'));
    config.cwd = config.roots['C'];
    disk.write(config.roots['C'].substr(disk.path().size() + 1) + "/GAME.COM", "\xc3");
    drives = std::make_unique<dosfs::Drives>(config);
  }
  bool plan(DosboxRun& run, std::string& error) {
    return plan_dosbox_run(*drives, *drives, drives->host_cwd() + "/GAME.COM", "GAME.COM", {}, links.path() + "/l",
                           run, error);
  }
  TempDir disk, links;
  std::unique_ptr<dosfs::Drives> drives;
};

TEST(DosboxLimitsTest, DrivesBeyondTheAutoexecLimitAreLeftOutAndNamed) {
  ManyDrives d(200);
  DosboxRun run;
  std::string error, config;
  ASSERT_TRUE(d.plan(run, error)) << error;
  ASSERT_TRUE(dosbox_config(run, config, error)) << error;
  EXPECT_LE(autoexec_size(config), kDosboxAutoexecMax);
  EXPECT_FALSE(run.unmounted.empty());
  // The current drive is mounted whatever else is not; the rest go in letter order.
  EXPECT_NE(config.find("MOUNT C \"" + d.drives->host_cwd() + "/\""), std::string::npos) << config;
  EXPECT_EQ(run.program, "C:GAME.COM");
  EXPECT_EQ(run.mounts.size() + (run.unmounted.size() + 1) / 3, 25u) << run.unmounted;
  EXPECT_EQ(run.unmounted.substr(run.unmounted.size() - 2), "Y:");
}

TEST(DosboxLimitsTest, TooLongAMountIsLeftOutOrRefusedWhenTheProgramNeedsIt) {
  ManyDrives d(kDosboxMountPathMax);  // every root longer than DOSBox mounts
  DosboxRun run;
  std::string error;
  EXPECT_FALSE(d.plan(run, error));
  EXPECT_EQ(error, "Path too long for DOSBox\n");
}

// A current directory near 4,000 bytes: no letter can hold it for DOSBox.
TEST(DosboxLimitsTest, ACurrentDirectoryTooDeepForDosboxIsSaidAndNothingRuns) {
  TempDir disk, links, out;
  std::string rel;
  for (int i = 0; i < 17; ++i) rel += (rel.empty() ? "" : "/") + std::string(230, char('a' + i));
  disk.write(rel + "/GAME.COM", "\xc3");
  dosfs::Drives::Config config;
  config.roots['C'] = disk.path();
  config.cwd = disk.path() + "/" + rel;
  dosfs::Drives drives(config);
  ASSERT_EQ(drives.host_cwd(), config.cwd);
  DosboxRun run;
  std::string error;
  EXPECT_FALSE(plan_dosbox_run(drives, drives, config.cwd + "/GAME.COM", "GAME.COM", {}, links.path() + "/l", run,
                               error));
  EXPECT_EQ(error, "Path too long for DOSBox\n");

  const std::string fake = out.write("dosbox", "#!/bin/sh\ntouch '" + out.path() + "/ran'\n");
  chmod(fake.c_str(), 0755);
  Settings settings;
  settings.dosbox = fake;
  settings.video_driver = "dummy";
  CommandInterpreter interpreter(drives, drives, settings);
  RecordingSession session;
  EXPECT_EQ(interpreter.run("GAME.COM", session), -1);
  EXPECT_EQ(session.printed, "Path too long for DOSBox\n");
  EXPECT_FALSE(out.exists("ran"));
}

// The one line the user reads, then the run as usual.
TEST(DosboxLimitsTest, TheRunSaysWhatWasNotMounted) {
  ManyDrives d(200);
  TempDir out;
  const std::string fake = out.write("dosbox", "#!/bin/sh\ntouch '" + out.path() + "/ran'\n");
  chmod(fake.c_str(), 0755);
  Settings settings;
  settings.dosbox = fake;
  settings.video_driver = "dummy";
  CommandInterpreter interpreter(*d.drives, *d.drives, settings);
  RecordingSession session;
  EXPECT_EQ(interpreter.run("GAME.COM", session), 0);
  EXPECT_EQ(session.printed.rfind("Not mounted in DOSBox: ", 0), 0u) << session.printed;
  EXPECT_NE(session.printed.find(" Y:\nGAME.COM runs in DOSBox's window\n"), std::string::npos) << session.printed;
  EXPECT_TRUE(out.exists("ran"));
}

}  // namespace
}  // namespace host::interpreter
