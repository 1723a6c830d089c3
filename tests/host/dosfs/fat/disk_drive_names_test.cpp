// A disk image's entries are named as DOS names a drive, the image standing
// for its letter, with the long names the disk keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/dosfs/drives.h"
#include "support/machine.h"

namespace host::dosfs {
namespace {

using kob::test::TempDir;

TEST(DiskDriveNamesTest, TheTitleNamesTheImageAndTheDosPathWithItsLongNames) {
  TempDir disk;
  const std::string image = disk.path() + "/disk.img";
  const std::string file = disk.write("game.exe", "MZ");
  ASSERT_EQ(system(("mkfs.fat -C '" + image + "' 1440 >/dev/null && mmd -i '" + image + "' ::GAMES && mcopy -i '" +
                    image + "' '" + file + "' '::GAMES/Long Game Name.exe'")
                       .c_str()),
            0);
  Drives::Config c;
  c.roots['A'] = image;
  c.roots['C'] = disk.path();
  c.cwd = disk.path();
  Drives drives(c);
  EXPECT_EQ(drives.shown_path("A:\\GAMES\\LONGGA~1.EXE"), image + ":\\GAMES\\Long Game Name.exe");
  EXPECT_EQ(drives.shown_path("A:\\GAMES"), image + ":\\GAMES");
  EXPECT_EQ(drives.shown_path("A:\\"), image + ":\\");
  // COPY names a file it takes out of the image by that long name.
  EXPECT_EQ(drives.stored_name("A:\\GAMES\\LONGGA~1.EXE"), "Long Game Name.exe");
  EXPECT_EQ(drives.stored_name("C:\\GAME.EXE"), "game.exe");
}

}  // namespace
}  // namespace host::dosfs
