/*
 * Checks how read_settings turns a null-terminated array of NAME=value strings into a
 * host::Settings. The first test feeds one entry for each row of a table and reads the results
 * back through pointers to members, with drive roots looked up by letter. The second feeds
 * repeated, malformed and near-miss names, then a null array.
 */
#include "main/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SettingsTest, EachVariableLandsInItsSetting) {
  const struct {
    const char* entry;
    // A pointer to member lets one loop check every row: s.*c.field picks the string that the
    // row's variable should have filled.
    std::string host::Settings::*field;
    const char* want;
  } cases[] = {
      {"KOB_DISPLAY=window", &host::Settings::display, "window"},
      {"DISPLAY=:1", &host::Settings::x11_display, ":1"},
      {"WAYLAND_DISPLAY=wayland-0", &host::Settings::wayland_display, "wayland-0"},
      {"SDL_VIDEODRIVER=x11", &host::Settings::video_driver, "x11"},
      {"TERM=rxvt", &host::Settings::term, "rxvt"},
      {"COLORTERM=truecolor", &host::Settings::colorterm, "truecolor"},
      {"KOB_SOUND=off", &host::Settings::sound, "off"},
      {"KOB_PRINTER=|lpr -P office", &host::Settings::printer, "|lpr -P office"},
      {"KOB_DOSBOX=/opt/dosbox", &host::Settings::dosbox, "/opt/dosbox"},
      {"KOB_DOSBOX_PAUSE=off", &host::Settings::dosbox_pause, "off"},
      {"COMSPEC=C:\\COMMAND.COM", &host::Settings::comspec, "C:\\COMMAND.COM"},
      {"SHELL=/bin/bash", &host::Settings::shell, "/bin/bash"},
      {"TMPDIR=/var/tmp", &host::Settings::temp_dir, "/var/tmp"},
      {"KOB_TRASH=on", &host::Settings::trash, "on"},
      {"HOME=/home/me", &host::Settings::home, "/home/me"},
      {"XDG_DATA_HOME=/home/me/data", &host::Settings::data_home, "/home/me/data"},
  };
  std::vector<const char*> env{"KOB_DRIVE_D=/srv/games", "KOB_DRIVE_A=/media/a"};
  for (const auto& c : cases) env.push_back(c.entry);
  // The array carries no length, so this null pointer marks its end and has to be pushed last.
  env.push_back(nullptr);
  const host::Settings s = read_settings(env.data());
  for (const auto& c : cases) EXPECT_EQ(s.*c.field, c.want) << c.entry;
  EXPECT_EQ(s.drive_root('D'), "/srv/games");
  EXPECT_EQ(s.drive_root('A'), "/media/a");
  EXPECT_EQ(s.drive_root('C'), "");
}

// As getenv reads it: the first of two entries of one name, a value holding
// "=" whole, and nothing from names that only look like ours.
TEST(SettingsTest, TheEnvironmentIsReadAsGetenvReadsIt) {
  const char* const env[] = {"SHELL=/bin/dash", "SHELL=/bin/zsh", "KOB_PRINTER=/tmp/a=b",
                             "KOB_DRIVE_d=/lower", "KOB_DRIVE_DD=/two", "KOB_DRIVE_=/none",
                             "KOB_SOUNDS=off", "NOEQUALS", "=value", nullptr};
  const host::Settings s = read_settings(env);
  EXPECT_EQ(s.shell, "/bin/dash");
  EXPECT_EQ(s.printer, "/tmp/a=b");
  EXPECT_EQ(s.sound, "");
  // Trying each letter also shows an entry that landed on the wrong drive: KOB_DRIVE_d must not
  // count as D, nor must KOB_DRIVE_DD.
  for (char l = 'A'; l <= 'Z'; ++l) EXPECT_EQ(s.drive_root(l), "") << l;
  EXPECT_EQ(read_settings(nullptr).shell, "");
}

}  // namespace
