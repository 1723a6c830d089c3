#pragma once

namespace kob {

struct Platform;

// The list names the selected entry by its DOS name; the display's title
// shows what it is on the host, long name and all.
void show_selected_name(Platform& pf, const char* dos_name);

}  // namespace kob
