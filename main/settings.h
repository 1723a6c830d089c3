#pragma once
#include "host/api/settings.h"

// The run's settings from environment, a list of NAME=value entries that a
// null ends (the process's environ). The one place that reads them.
host::Settings read_settings(const char* const* environment);
