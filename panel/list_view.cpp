// Not built yet: these keep their place until their work lands.
#include "panel/list_view.h"

namespace kob {

void draw_list(Kob&) {}
void draw_selected_row(Kob&, int) {}

}  // namespace kob
