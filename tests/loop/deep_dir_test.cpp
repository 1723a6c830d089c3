// A directory whose DOS path is longer than the panel's 65 characters is named
// by the end of its path wherever it is shown, and the memorized directory
// keeps the whole path to go back to.
#include <gtest/gtest.h>

#include <string>

#include "commands/list_file.h"
#include "loop_fixture.h"
#include "ui/dialog.h"

namespace kob {
namespace {

using namespace test;
using namespace test::keys;
using host::kLeftShift;
using host::kRightShift;

class DeepDirTest : public LoopTest {
 protected:
  void go(const std::string& dos) {
    ASSERT_EQ(change_dir(k(), dos.c_str()), 0) << dos;
    scan_directory(k());
    draw_list(k());
  }
  std::string whole_cwd() {
    char buf[kDosPathCapacity] = {};
    get_cwd(k(), buf, sizeof buf);
    return buf;
  }
};

TEST_F(DeepDirTest, ADeepDirectoryIsNamedByItsOwnName) {
  // Seven levels and LASTDIR: 73 characters from C: on.
  std::string rel, dos = "C:";
  for (int i = 1; i <= 7; ++i) rel += "DIR0000" + std::to_string(i) + "/";
  rel += "LASTDIR";
  for (char c : rel) dos += c == '/' ? '\\' : c;
  dos.insert(2, "\\");
  ASSERT_EQ(dos.size(), 73u);
  m.disk.mkdir(rel);
  start_up();
  go(dos);

  const std::string shown = "C:\\...\\DIR00003\\DIR00004\\DIR00005\\DIR00006\\DIR00007\\LASTDIR";
  EXPECT_STREQ(k().panel.current_dir, shown.c_str());
  run({Step::idle(), down(), esc()});
  // The status text goes on at the start of row 3, as any long one does.
  const std::string status = m.row(2) + m.row(3);
  EXPECT_NE(status.find("DIR:" + shown + "   Files:"), std::string::npos) << status;
  run({Step::idle(), press(kRightShift), release(kRightShift), esc()});
  EXPECT_EQ(std::string(k().app.memo_dir), dos);
  EXPECT_EQ(m.text(45, 1, 13 + 23), "SHIFT [\x1a][\x1b] " + shown.substr(0, 23));  // wraps as a long one does

  // Elsewhere and back: to the directory itself, not its parent.
  go("C:\\DIR00001");
  run({Step::idle(), press(kLeftShift), release(kLeftShift), esc()});
  EXPECT_EQ(whole_cwd(), dos);
  EXPECT_STREQ(k().panel.current_dir, shown.c_str());

  // list.DIR names it too.
  m.script({keys::enter()});
  open_dialog(k());
  save_list_file(k());
  const std::string list = m.disk.read(rel + "/list.DIR");
  EXPECT_EQ(list.substr(0, 5 + shown.size()), "  1  " + shown) << list;
}

}  // namespace
}  // namespace kob
