#pragma once
#include "platform/types.h"

namespace kob {

struct ViewerState {
  u8 page_buffer[3520] = {};
  u8 print_buffer[3530] = {};
  int print_length = 0;
  i16 page_number = 0;
  i32 page_end_pos = 0;
  i16 print_mode = 0;
};

}  // namespace kob
