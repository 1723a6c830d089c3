// Renaming, deleting, making and removing entries.
#include "host/dosfs/drives_fixture.h"

namespace host::dosfs {
namespace {

// The refused renames come first and share one set of files, so the content checks after them show
// that none of them moved or overwrote anything.
TEST_F(DrivesTest, RenameNeverReplaces) {
  disk.write("A.TXT", "first");
  disk.write("B.TXT", "second");
  disk.write("lower.txt", "third");
  disk.mkdir("DIR");
  start();
  EXPECT_EQ(drives->rename_file("A.TXT", "B.TXT"), -1);
  // The host could hold both B.TXT and b.txt, so this refusal rests on comparing names without
  // regard to case.
  EXPECT_EQ(drives->rename_file("A.TXT", "b.txt"), -1);
  EXPECT_EQ(drives->rename_file("A.TXT", "LOWER.TXT"), -1);  // another entry's case variant
  EXPECT_EQ(drives->rename_file("A.TXT", "DIR"), -1);
  EXPECT_EQ(drives->rename_file("NOSUCH", "C.TXT"), -1);
  // The last name is valid in itself; it is refused because its directory does not exist.
  for (const char* bad : {"", "TOOLONGNAME.TXT", "A.B.C", "A+B", "PRN", "A.TXTX", "NEW?.TXT", "NOSUCH\\C.TXT"})
    EXPECT_EQ(drives->rename_file("A.TXT", bad), -1) << bad;
  EXPECT_EQ(disk.read("A.TXT"), "first");
  EXPECT_EQ(disk.read("B.TXT"), "second");
  EXPECT_EQ(disk.read("lower.txt"), "third");

  EXPECT_EQ(drives->rename_file("A.TXT", "New.Txt"), 0);  // made as typed
  EXPECT_EQ(disk.read("New.Txt"), "first");
  EXPECT_FALSE(disk.exists("A.TXT"));
  EXPECT_EQ(drives->rename_file("DIR", "Folder"), 0);
  EXPECT_TRUE(disk.exists("Folder"));
  // A target with a path moves the file. The existing directory is found in any case, while the
  // new name keeps the case typed.
  EXPECT_EQ(drives->rename_file("B.TXT", "FOLDER\\Moved.txt"), 0);  // within the drive
  EXPECT_EQ(disk.read("Folder/Moved.txt"), "second");
  EXPECT_EQ(list(), (Names{"FOLDER", "LOWER.TXT", "NEW.TXT"}));
}

TEST_F(DrivesTest, DeleteTakesWritableFilesOnly) {
  disk.write("GONE.TXT");
  disk.write("KEEP.TXT", "kept");
  // On the host, deleting needs write permission on the directory, not the file, so unlink alone
  // would not keep this file.
  chmod(path("KEEP.TXT").c_str(), 0444);
  disk.mkdir("DIR");
  start();
  EXPECT_EQ(drives->delete_file("gone.txt"), 0);
  EXPECT_FALSE(disk.exists("GONE.TXT"));
  EXPECT_EQ(drives->delete_file("GONE.TXT"), -1);
  EXPECT_EQ(drives->delete_file("KEEP.TXT"), -1);
  EXPECT_EQ(disk.read("KEEP.TXT"), "kept");
  EXPECT_EQ(drives->delete_file("DIR"), -1);
  EXPECT_TRUE(disk.exists("DIR"));
}

TEST_F(DrivesTest, MakeAndRemoveDirectories) {
  disk.mkdir("Full");
  disk.write("Full/F");
  disk.write("FILE");
  disk.mkdir("Here");
  // The current directory is Here, so names in the root need a leading backslash.
  start("Here");
  EXPECT_EQ(drives->make_dir("\\NewDir"), 0);
  EXPECT_TRUE(disk.exists("NewDir"));
  EXPECT_EQ(drives->make_dir("\\NEWDIR"), -1);
  EXPECT_EQ(drives->make_dir("\\newdir.x"), 0);  // no case variant of anything
  EXPECT_EQ(drives->make_dir("\\TOOLONGNAME"), -1);
  EXPECT_EQ(drives->make_dir("\\FILE"), -1);
  EXPECT_EQ(drives->remove_dir("\\FULL"), -1);  // not empty
  EXPECT_TRUE(disk.exists("Full/F"));
  EXPECT_EQ(drives->remove_dir("\\FILE"), -1);
  EXPECT_TRUE(disk.exists("FILE"));
  // Here is empty, so it is not the rule about full directories that keeps it.
  EXPECT_EQ(drives->remove_dir("\\HERE"), -1);  // the current directory
  EXPECT_EQ(drives->remove_dir("."), -1);
  // Removing finds the entry in any case, though it was made as NewDir.
  EXPECT_EQ(drives->remove_dir("\\NEWDIR"), 0);
  EXPECT_FALSE(disk.exists("NewDir"));
}

}  // namespace
}  // namespace host::dosfs
