/*
 * Retitles the display with the selected entry's host path unless that is empty or already shown.
 */
#include "platform/title.h"

namespace kob {

void show_selected_name(Platform& pf, const char* dos_name) {
  if (!pf.host.display || !pf.host.paths) return;
  std::string path = pf.host.paths->shown_path(dos_name);
  if (path.empty() || path == pf.title) return;
  pf.title = path;
  pf.host.display->set_title(path);
}

}  // namespace kob
