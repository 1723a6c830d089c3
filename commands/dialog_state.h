#pragma once
#include "platform/types.h"

namespace kob {

// The cells under the command dialog: columns 30-60, rows 10-16.
struct DialogState {
  u8 dialog_save[434] = {};
};

}  // namespace kob
