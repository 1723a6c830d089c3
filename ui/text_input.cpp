// Not built yet: these keep their place until their work lands.
#include "ui/text_input.h"

namespace kob {

void read_line(Kob&, char* buffer, int) { buffer[0] = 0; }
i16 read_number(Kob&) { return 0; }

}  // namespace kob
