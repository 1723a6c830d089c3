#pragma once
// The two builds of the program differ here alone. kob is linked whole, with
// no shared library to load, so that it starts fast; it takes the terminal,
// plays its tones through the helper kob-tones and leaves a window to
// kob-window. kob-window (and the benchmarks) hold the sound device and the
// window themselves.
#include <memory>
#include <string>

#include "host/api/audio.h"

class HostMachine;

// The executable the program is, from the host's record of the running one:
// kob itself, or for kob-window the kob beside it.
std::string program_file(const std::string& own_executable);

// The speaker; enabled is false for KOB_SOUND=off.
std::unique_ptr<host::Audio> make_speaker(bool enabled, const std::string& own_executable);

// Whether this program shows the window itself. kob does not: kob-window
// takes its place with the same command line (argv), and kob returns (false,
// with the reason) only when it cannot.
bool window_here(char** argv, std::string& error);

// Makes a window the display of host, or says why it cannot.
bool open_window(HostMachine& host, std::string& error);
