// Not built yet: these keep their place until their work lands.
#include "loop/mouse.h"

namespace kob {

void mouse_call(Kob&, i16&, i16&, i16&, i16&) {}
void mouse_op(Kob&, i16&, i16&, int) {}

}  // namespace kob
