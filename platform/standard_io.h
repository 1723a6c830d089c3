#pragma once

namespace kob {

struct Platform;

// Standard output as DOS gives it to a program: the caller's terminal until the
// program sets a video mode, the screen's teletype after (newline as CR LF).
void write_stdout(Platform& pf, const char* text);

}  // namespace kob
