#pragma once
#include "app/kob.h"

namespace kob {

// The program: start-up, the command loop, the end of the run. argv[0] is the
// program's own DOS path. Returns the exit status (also when exit_program ends it early).
int kob_main(Kob& k, int argc, const char* const* argv);

}  // namespace kob
