/*
 * Sets up one run: mouse presence and resident marker come from the host, the console's colours
 * from the cell under the cursor.
 */
#include "platform/platform.h"

namespace kob {

Platform::Platform(const host::Bindings& bindings) : host(bindings) {
  pc.mouse.set_installed(host.input && host.input->has_mouse());
  if (host.environment)
    pc.mem.set_word(pc::addr::kResidentMarker, host.environment->resident_marker());
  con.start_attr = pc.video.attr_at(pc.video.cursor_col(), pc.video.cursor_row());
  con.attr = con.start_attr;
}

}  // namespace kob
