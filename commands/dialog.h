#pragma once
#include "app/kob.h"

namespace kob {

void open_dialog(Kob& k);
int wait_choice(Kob& k);  // 27, 13 or 32
// The closing step: the cells under the dialog come back.
void close_dialog(Kob& k);
// Writes one of the dialog's three lines (the question, then the answers) from its start.
void dialog_line(Kob& k, int line, const char* text);

}  // namespace kob
