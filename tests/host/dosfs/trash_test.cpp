// DELETE into the desktop's Trash: the file moved whole, its info file
// written first and never over another's, and nothing deleted for good when
// no Trash can take it.
#include "host/dosfs/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <regex>
#include <string>

#include "host/common/unique_fd.h"
#include "host/dosfs/drives.h"
#include "support/machine.h"

namespace host::dosfs {
namespace {

using kob::test::TempDir;

// A drive C: over disk/drive, with the user's home in disk/home.
struct TrashDisk {
  TempDir disk;
  std::string trash;  // the home Trash
  std::unique_ptr<Drives> drives;

  // data_home: XDG_DATA_HOME below the disk; empty: unset.
  explicit TrashDisk(const std::string& data_home = {}) {
    disk.mkdir("drive");
    disk.mkdir("home");
    Settings s;
    s.trash = "on";
    s.home = disk.path() + "/home";
    if (!data_home.empty()) s.data_home = disk.path() + "/" + data_home;
    Drives::Config c;
    c.roots['C'] = disk.path() + "/drive";
    c.cwd = c.roots['C'];
    c.trash = trash_config_from(s);
    trash = c.trash.home_trash;
    drives = std::make_unique<Drives>(c);
  }
  std::string work(const std::string& name) const { return disk.path() + "/drive/" + name; }
  std::string read(const std::string& path) const {
    return disk.read(path.substr(disk.path().size() + 1));
  }
  bool exists(const std::string& path) const {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
};

TEST(Trash, TheFileMovesWholeWithItsInfo) {
  TrashDisk t;
  const std::string file = t.disk.write("drive/A B.TXT", "the bytes\n");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  const bool xattrs = setxattr(file.c_str(), "user.DOSATTRIB", "0x22", 4, 0) == 0;
  struct stat before;
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  const time_t start = time(nullptr);
  ASSERT_EQ(t.drives->delete_file("AB~1.TXT"), 0);
  EXPECT_FALSE(t.exists(file));

  const std::string moved = t.trash + "/files/A B.TXT";
  struct stat after;
  ASSERT_EQ(stat(moved.c_str(), &after), 0);
  EXPECT_EQ(t.read(moved), "the bytes\n");
  EXPECT_EQ(after.st_ino, before.st_ino);  // moved, not copied
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
  if (xattrs) {
    char value[8] = {};
    EXPECT_EQ(getxattr(moved.c_str(), "user.DOSATTRIB", value, sizeof value), 4);
    EXPECT_STREQ(value, "0x22");
  }

  const std::string info = t.read(t.trash + "/info/A B.TXT.trashinfo");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(info, m, std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=(.*)\n"))) << info;
  EXPECT_EQ(m[1].str(), trash_info_path(file));
  EXPECT_NE(m[1].str().find("/A%20B.TXT"), std::string::npos);
  struct tm when = {};
  ASSERT_NE(strptime(m[2].str().c_str(), "%Y-%m-%dT%H:%M:%S", &when), nullptr) << m[2];
  when.tm_isdst = -1;
  const time_t said = mktime(&when);  // local time
  EXPECT_GE(said, start - 1);
  EXPECT_LE(said, time(nullptr) + 1);

  // The Trash is the user's alone.
  for (const std::string& dir : {t.trash, t.trash + "/files", t.trash + "/info"}) {
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
}

// Names already taken, by an earlier DELETE, by a desktop's info file or by a
// file whose info file is missing: the next name, and nothing overwritten.
TEST(Trash, ATakenNameGivesTheNextOne) {
  TrashDisk t;
  t.disk.write("home/.local/share/Trash/info/B.TXT.trashinfo", "a desktop's\n");
  t.disk.write("home/.local/share/Trash/files/C.TXT", "left alone\n");
  t.disk.write("drive/A.TXT", "first\n");
  ASSERT_EQ(t.drives->delete_file("A.TXT"), 0);
  t.disk.write("drive/A.TXT", "second\n");
  ASSERT_EQ(t.drives->delete_file("A.TXT"), 0);
  t.disk.write("drive/B.TXT", "b\n");
  ASSERT_EQ(t.drives->delete_file("B.TXT"), 0);
  t.disk.write("drive/C.TXT", "c\n");
  ASSERT_EQ(t.drives->delete_file("C.TXT"), 0);

  const struct {
    const char* path;
    const char* content;  // null: must not be there
  } cases[] = {
      {"/files/A.TXT", "first\n"},
      {"/files/A.TXT.2", "second\n"},
      {"/info/B.TXT.trashinfo", "a desktop's\n"},
      {"/files/B.TXT.2", "b\n"},
      {"/files/C.TXT", "left alone\n"},
      {"/info/C.TXT.trashinfo", nullptr},
      {"/files/C.TXT.2", "c\n"},
  };
  for (const auto& c : cases) {
    if (c.content)
      EXPECT_EQ(t.read(t.trash + c.path), c.content) << c.path;
    else
      EXPECT_FALSE(t.exists(t.trash + c.path)) << c.path;
  }
  for (const char* info : {"A.TXT", "A.TXT.2", "B.TXT.2", "C.TXT.2"})
    EXPECT_NE(t.read(t.trash + "/info/" + info + ".trashinfo").find("Path="), std::string::npos) << info;
}

// Where no Trash can take the file it stays as it was, and DELETE tells the
// program so; what DELETE refuses anyway is refused as before.
TEST(Trash, NoTrashKeepsTheFile) {
  struct Case {
    const char* what;
    const char* data_home;  // XDG_DATA_HOME below the disk; empty: unset
    const char* blocker;    // a plain file where the Trash needs a directory
    const char* entry;
    int result;
  } cases[] = {
      {"XDG_DATA_HOME is a file", "data", "data", "A.TXT", kNoTrashEntry},
      {"the Trash is a file", "", "home/.local/share/Trash", "A.TXT", kNoTrashEntry},
      {"its info directory is a file", "", "home/.local/share/Trash/info", "A.TXT", kNoTrashEntry},
      {"its files directory is a file", "", "home/.local/share/Trash/files", "A.TXT", kNoTrashEntry},
      {"a read-only file", "", nullptr, "RO.TXT", -1},
      {"a directory", "", nullptr, "SUB", -1},
      {"a name not there", "", nullptr, "NONE.TXT", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrashDisk t(c.data_home);
    if (c.blocker) t.disk.write(c.blocker, "in the way\n");
    t.disk.write("drive/A.TXT", "kept\n");
    t.disk.write("drive/RO.TXT", "kept\n");
    ASSERT_EQ(t.drives->set_attributes("RO.TXT", 0x01), 0);
    t.disk.mkdir("drive/SUB");
    EXPECT_EQ(t.drives->delete_file(c.entry), c.result);
    EXPECT_EQ(t.read(t.work("A.TXT")), "kept\n");
    EXPECT_EQ(t.read(t.work("RO.TXT")), "kept\n");
    EXPECT_TRUE(t.exists(t.work("SUB")));
    // No info file is left behind for a file that did not go.
    EXPECT_FALSE(t.exists(t.trash + "/info/A.TXT.trashinfo"));
    EXPECT_FALSE(t.exists(t.trash + "/info/RO.TXT.trashinfo"));
  }
}

// Swapped for another file between the look and the move: the other file
// goes back where it was, and the Trash holds nothing of it.
TEST(Trash, AFileSwappedInIsPutBack) {
  TrashDisk t;
  const std::string file = t.disk.write("drive/A.TXT", "the one shown\n");
  struct stat shown;
  ASSERT_EQ(lstat(file.c_str(), &shown), 0);
  t.disk.write("drive/OTHER.TXT", "another\n");
  ASSERT_EQ(rename(t.work("OTHER.TXT").c_str(), file.c_str()), 0);
  const common::UniqueFd dir(open(t.work("").c_str(), O_RDONLY | O_DIRECTORY));
  EXPECT_EQ(move_to_trash(trash_config_from([&] {
                            Settings s;
                            s.home = t.disk.path() + "/home";
                            return s;
                          }()),
                          dir.get(), "A.TXT", file, shown),
            TrashResult::Changed);
  EXPECT_EQ(t.read(file), "another\n");
  EXPECT_FALSE(t.exists(t.trash + "/files/A.TXT"));
  EXPECT_FALSE(t.exists(t.trash + "/info/A.TXT.trashinfo"));
}

// A name as long as the host takes still leaves room for ".trashinfo" and
// the number of a second one; the info file keeps the whole name.
TEST(Trash, TheLongestNamesFit) {
  TrashDisk t;
  const std::string name(NAME_MAX, 'n');
  const std::string file = t.disk.write("drive/" + name, "long\n");
  const common::UniqueFd dir(open(t.work("").c_str(), O_RDONLY | O_DIRECTORY));
  Settings s;
  s.home = t.disk.path() + "/home";
  const TrashConfig config = trash_config_from(s);
  for (int i = 0; i < 2; ++i) {
    t.disk.write("drive/" + name, "long\n");
    struct stat st;
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    ASSERT_EQ(move_to_trash(config, dir.get(), name, file, st), TrashResult::Moved) << i;
  }
  const std::string cut(NAME_MAX - 10, 'n');
  EXPECT_EQ(t.read(t.trash + "/files/" + cut), "long\n");
  EXPECT_EQ(t.read(t.trash + "/files/" + cut.substr(2) + ".2"), "long\n");
  EXPECT_NE(t.read(t.trash + "/info/" + cut + ".trashinfo").find("/" + name + "\n"), std::string::npos);
}

TEST(Trash, InfoPathsAreEscaped) {
  const struct {
    const char* path;
    const char* want;
  } cases[] = {
      {"/home/me/Report-2_v1.0~.txt", "/home/me/Report-2_v1.0~.txt"},
      {"/a b/100%", "/a%20b/100%25"},
      {"/caf\xC3\xA9/\n#?&=+", "/caf%C3%A9/%0A%23%3F%26%3D%2B"},
  };
  for (const auto& c : cases) EXPECT_EQ(trash_info_path(c.path), c.want) << c.path;
}

TEST(Trash, SettingsNameTheHomeTrash) {
  const struct {
    const char* trash;
    const char* home;
    const char* data_home;
    bool on;
    const char* want;
  } cases[] = {
      {"on", "/home/me", "", true, "/home/me/.local/share/Trash"},
      {"on", "/home/me", "/data/me", true, "/data/me/Trash"},
      {"on", "/home/me", "relative", true, "/home/me/.local/share/Trash"},  // not absolute: as if unset
      {"on", "", "", true, ""},
      {"", "/home/me", "", false, "/home/me/.local/share/Trash"},
      {"yes", "/home/me", "", false, "/home/me/.local/share/Trash"},
  };
  for (const auto& c : cases) {
    Settings s;
    s.trash = c.trash;
    s.home = c.home;
    s.data_home = c.data_home;
    const TrashConfig t = trash_config_from(s);
    EXPECT_EQ(t.on, c.on) << c.trash;
    EXPECT_EQ(t.home_trash, c.want) << c.home << " " << c.data_home;
  }
}

}  // namespace
}  // namespace host::dosfs
