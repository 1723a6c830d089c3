#pragma once
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"
#include "pc/printer_port.h"
#include "pc/speaker.h"
#include "pc/video_bios.h"

namespace pc {

// The virtual PC: pure state and the rules of its BIOS and devices.
struct Pc {
  Memory mem;
  VideoBios video{mem};
  KeyboardBios keyboard{mem};
  MouseDriver mouse;
  Speaker speaker;
  PrinterPort lpt1;

  Pc() { video.reset(); }
};

}  // namespace pc
