// A DOS program on a floppy image runs in DOSBox over the image itself,
// mounted at the same letter; a write-protected image goes over as a copy.
// COPY within the image, and onto itself.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/dosfs/drives.h"
#include "host/interpreter/command_interpreter.h"
#include "host/interpreter/dosbox.h"
#include "recording_session.h"
#include "support/machine.h"

namespace host::interpreter {
namespace {

using kob::test::TempDir;

// Builds a FAT floppy image holding MAKER.COM with mkfs.fat and mcopy, then opens it as A: beside
// a host directory as C:. The planning tests select A: and pass one DosboxRun through
// plan_volume_run, copy_protected_images and dosbox_config, in that order, and look for the mount
// line in the resulting text. The others drive CommandInterpreter and check its status and printed
// text, with mtype and fsck.fat reading the image independently.
struct OnFloppy {
  OnFloppy() {
    image = disk.path() + "/fd.img";
    program = disk.write("MAKER.COM", "\xB4\x4C\xCD\x21");
    EXPECT_EQ(system(("mkfs.fat -C '" + image + "' 1440 >/dev/null && mcopy -i '" + image + "' '" + program +
                      "' ::MAKER.COM")
                         .c_str()),
              0);
  }
  // Opens the image as it stands at the call, so tests alter its contents or mode first.
  std::unique_ptr<dosfs::Drives> drives() {
    dosfs::Drives::Config c;
    c.roots['A'] = image;
    c.roots['C'] = disk.path();
    c.cwd = disk.path();
    return std::make_unique<dosfs::Drives>(c);
  }
  TempDir disk;
  std::string image, program;
};

TEST(DiskImageProgramTest, RunsWithTheImageMountedAtItsLetter) {
  OnFloppy t;
  auto drives = t.drives();
  // Drive 0 is A:, which makes the bare name MAKER.COM resolve on the image although the
  // configured cwd lies on C:.
  drives->set_drive(0);
  DosboxRun run;
  std::string error, config;
  ASSERT_TRUE(plan_volume_run(*drives, *drives, "MAKER.COM", {}, t.disk.path() + "/unpacked", run, error)) << error;
  ASSERT_TRUE(copy_protected_images(run, t.disk.path(), error)) << error;
  ASSERT_TRUE(dosbox_config(run, config, error)) << error;
  EXPECT_NE(config.find("IMGMOUNT A \"" + t.image + "\" -t floppy\n"), std::string::npos) << config;
  // The leading line feed matters: without it the search would also match inside "IMGMOUNT A ".
  EXPECT_EQ(config.find("\nMOUNT A "), std::string::npos) << config;
}

TEST(DiskImageProgramTest, AHostProgramOnAnImageDoesNotStart) {
  OnFloppy t;
  const std::string script = t.disk.write("tool.sh", "#!/bin/sh\ntouch /tmp/never\n");
  // The shell script gets a .COM name inside the image, so its extension alone would pass it off
  // as a DOS program.
  ASSERT_EQ(system(("mcopy -i '" + t.image + "' '" + script + "' ::TOOL.COM").c_str()), 0);
  auto drives = t.drives();
  drives->set_drive(0);
  CommandInterpreter interpreter(*drives, *drives);
  RecordingSession session;
  EXPECT_EQ(interpreter.run("TOOL", session), -1);
  EXPECT_EQ(session.printed, "Cannot execute a host program from a disk image\n");
  EXPECT_EQ(session.handed, 0);
}

TEST(DiskImageProgramTest, AWriteProtectedImageGoesOverAsACopy) {
  OnFloppy t;
  ASSERT_EQ(chmod(t.image.c_str(), 0444), 0);
  auto drives = t.drives();
  drives->set_drive(0);
  TempDir run_dir;
  DosboxRun run;
  std::string error, config;
  ASSERT_TRUE(plan_volume_run(*drives, *drives, "MAKER.COM", {}, run_dir.path() + "/unpacked", run, error)) << error;
  ASSERT_TRUE(copy_protected_images(run, run_dir.path(), error)) << error;
  ASSERT_TRUE(dosbox_config(run, config, error)) << error;
  EXPECT_NE(config.find("IMGMOUNT A \"" + run_dir.path() + "/A.img\" -t floppy\n"), std::string::npos) << config;
  EXPECT_EQ(system(("cmp -s '" + t.image + "' '" + run_dir.path() + "/A.img'").c_str()), 0);
}

TEST(DiskImageCopyTest, WithinTheImageByteForByteAndNeverOntoItself) {
  OnFloppy t;
  auto drives = t.drives();
  CommandInterpreter interpreter(*drives, *drives);
  RecordingSession session;
  ASSERT_EQ(interpreter.run("COPY A:\\MAKER.COM A:\\TWIN.COM", session), 0) << session.printed;
  // The pipeline's status is that of cmp, so a missing TWIN.COM fails too, its empty output
  // differing from the program.
  EXPECT_EQ(system(("mtype -i '" + t.image + "' ::TWIN.COM | cmp -s - '" + t.program + "'").c_str()), 0);
  session.printed.clear();
  // A directory as target keeps the source's name, so this resolves to A:\MAKER.COM itself.
  EXPECT_EQ(interpreter.run("COPY A:\\MAKER.COM A:\\", session), 1);
  EXPECT_EQ(session.printed, "File cannot be copied onto itself\n        0 file(s) copied\n");
  // With -n fsck.fat only checks and repairs nothing; a nonzero status means it found damage.
  EXPECT_EQ(system(("fsck.fat -n '" + t.image + "' >/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace host::interpreter
