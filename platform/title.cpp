#include "platform/title.h"

#include "platform/platform.h"

namespace kob {

void show_selected_name(Platform& pf, const char* dos_name) {
  if (!pf.host.display || !pf.host.paths) return;
  std::string path = dos_name[0] ? pf.host.paths->host_path(dos_name) : pf.host.paths->host_cwd();
  if (path.empty() || path == pf.title) return;
  pf.title = path;
  pf.host.display->set_title(path);
}

}  // namespace kob
