#pragma once

namespace kob {

struct Screen;

void show_help(Screen& k);

}  // namespace kob
