#pragma once

namespace kob {

// A directory's DOS path in at most capacity - 1 characters: whole when it
// fits, else shortened at the left ("C:\...\PARENT\DIR"), keeping as many of
// the last names as fit, so that it still names the directory itself.
void fitting_dir_name(const char* full, char* out, int capacity);

struct Panel;
// The whole path of the directory the panel's current_dir names: its own
// text, or the path the scan shortened it from.
const char* whole_current_dir(const Panel& p);

}  // namespace kob
