#pragma once
#include "host/api/audio.h"
#include "host/api/clock.h"
#include "host/api/display.h"
#include "host/api/dosfs.h"
#include "host/api/environment.h"
#include "host/api/host_paths.h"
#include "host/api/input.h"
#include "host/api/interpreter.h"
#include "host/api/printer.h"

namespace host {

// The real world (or its headless twin) that one run of the program is given.
struct Bindings {
  Display* display = nullptr;
  Input* input = nullptr;
  Clock* clock = nullptr;
  Audio* audio = nullptr;
  Printer* printer = nullptr;
  DosFs* dos = nullptr;
  Interpreter* interpreter = nullptr;
  Environment* environment = nullptr;
  MachineInfo* machine = nullptr;
  HostPaths* paths = nullptr;  // for the display's title alone
};

}  // namespace host
