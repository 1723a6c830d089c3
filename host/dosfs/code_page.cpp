/*
 * Folds code page 437 bytes to upper case by ASCII arithmetic and a small table of accented pairs.
 */
#include "host/dosfs/code_page.h"

namespace host::dosfs {

uint8_t dos_upper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
  switch (c) {
    case 0x81: return 0x9A;  // ü
    case 0x82: return 0x90;  // é
    case 0x84: return 0x8E;  // ä
    case 0x86: return 0x8F;  // å
    case 0x87: return 0x80;  // ç
    case 0x91: return 0x92;  // æ
    case 0x94: return 0x99;  // ö
    case 0xA4: return 0xA5;  // ñ
    // Letters without a capital in the page, such as 0x85 (à), stay as they are.
    default: return c;
  }
}

std::string dos_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(dos_upper(uint8_t(c)));
  return out;
}

}  // namespace host::dosfs
