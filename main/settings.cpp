/*
 * Turns the environment list into a Settings object. read_settings splits each entry at its first
 * equals sign and passes both halves to take, which stores the value in the field that the table
 * or the drive letter selects; other names are dropped. A variable that is not set leaves its
 * field as Settings made it.
 */
#include "main/settings.h"

#include <cstring>
#include <string_view>

namespace {

struct Variable {
  const char* name;
  std::string host::Settings::*field;
};

// A new plain text setting needs only a row here, since take finds the field through the member
// pointer.
constexpr Variable kVariables[] = {
    {"KOB_DISPLAY", &host::Settings::display},
    {"DISPLAY", &host::Settings::x11_display},
    {"WAYLAND_DISPLAY", &host::Settings::wayland_display},
    {"SDL_VIDEODRIVER", &host::Settings::video_driver},
    {"TERM", &host::Settings::term},
    {"COLORTERM", &host::Settings::colorterm},
    {"KOB_SOUND", &host::Settings::sound},
    {"KOB_PRINTER", &host::Settings::printer},
    {"KOB_DOSBOX", &host::Settings::dosbox},
    {"KOB_DOSBOX_PAUSE", &host::Settings::dosbox_pause},
    {"COMSPEC", &host::Settings::comspec},
    {"SHELL", &host::Settings::shell},
    {"TMPDIR", &host::Settings::temp_dir},
    {"KOB_TRASH", &host::Settings::trash},
    {"HOME", &host::Settings::home},
    {"XDG_DATA_HOME", &host::Settings::data_home},
};

constexpr std::string_view kDrivePrefix = "KOB_DRIVE_";

// With the ten-character prefix, a drive name must have exactly 11 characters: KOB_DRIVE_C sets
// drive C, while KOB_DRIVE_c and KOB_DRIVE_CD are ignored.
void take(host::Settings& s, std::string_view name, std::string_view value) {
  for (const Variable& v : kVariables)
    if (name == v.name) {
      s.*v.field = value;
      return;
    }
  // KOB_DRIVE_<letter>, the letter in upper case as the variable is named.
  if (name.size() == kDrivePrefix.size() + 1 && name.substr(0, kDrivePrefix.size()) == kDrivePrefix) {
    const char letter = name.back();
    if (letter >= 'A' && letter <= 'Z') s.drive_root(letter) = value;
  }
}

}  // namespace

host::Settings read_settings(const char* const* environment) {
  host::Settings s;
  // A null list counts as empty and gives the default settings.
  size_t n = 0;
  while (environment && environment[n]) ++n;
  // From the last entry back: where a name stands twice, the first one counts, as for getenv.
  while (n-- > 0) {
    const char* entry = environment[n];
    // Later equals signs stay in the value: A=b=c gives the name A and the value b=c. An entry
    // without one is skipped.
    if (const char* eq = strchr(entry, '=')) take(s, std::string_view(entry, size_t(eq - entry)), eq + 1);
  }
  return s;
}
