#pragma once

namespace kob {

struct Platform;
struct Screen;

void open_dialog(Screen& k);
int wait_choice(Screen& k);  // kEsc, kEnter or kSpace
// The closing step: the cells under the dialog come back.
void close_dialog(Screen& k);
// Writes one of the dialog's three lines (the question, then the answers) from its start.
void dialog_line(Platform& pf, int line, const char* text);

}  // namespace kob
