/*
 * Fills the list window with one page of facts about the machine, waits for a key, then rebuilds
 * the main screen. The rows draw on bits of the BIOS equipment word, on queries about memory, the
 * DOS version and the disk, and on a direct look at memory for the expanded-memory driver. Row
 * numbers are fixed in the code, so an added line needs a free row.
 */
#include "info/disk_info.h"

#include "panel/list_view.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/draw.h"
#include "ui/screen_setup.h"

namespace kob {
namespace {

// Equipment list bits (INT 11h).
constexpr u16 kCoprocessor = 0x0002;
constexpr u16 kNoDma = 0x0100;
constexpr u16 kGamePort = 0x1000;

// Leaves the cursor just after the text; the EMS row relies on this to add its figure.
void line_at(Screen& k, int row, int color, const char* text) {
  set_colors(k, color, 0);
  move_cursor(k, 1, row);
  console_print(k, "%s", text);
}

const char* media_text(u8 fat_id) {
  switch (fat_id) {
    case 0xF0: return "1.44 Hight Density.";
    case 0xF8: return "FLOPPY DISK.";
    case 0xF9: return "1.2 Meg density.";
    case 0xFD: return "360K low density.";
    default: return "Unformatted or Unknow.";
  }
}

// An expanded-memory driver keeps its device name at offset 0Ah of the
// segment its interrupt vector points into.
bool ems_driver_present(Screen& k) {
  static const char kName[] = "EMMXXXX0";
  u16 segment = 0, offset = 0;
  get_vector(k, 0x67, segment, offset);
  for (int i = 0; i < 8; i += 2) {
    // Each word holds two letters, the first in the low byte: at i = 0 the low byte must be E and
    // the high byte M. Four reads cover the eight letters, and one mismatch settles the answer.
    u16 w = peek(k, segment, u16(0x0A + i));
    if (u8(w & 0xFF) != u8(kName[i]) || u8(w >> 8) != u8(kName[i + 1])) return false;
  }
  return true;
}

}  // namespace

void show_disk_info(Screen& k) {
  set_colors(k, 9, 0);
  set_list_window(k);
  clear_window(k);
  set_colors(k, 14, 0);
  move_cursor(k, 2, 1);
  console_puts(k, "                 * * * D I S K * * *");

  const u16 equip = equipment_word(k);
  // A drive DOS cannot read leaves the figures zero, which reads as unknown media.
  FatInfo first{};
  fat_info(k, 0, first);

  if (equip & kCoprocessor)
    line_at(k, 3, 15, "MATH CO-PROCESSOR PRESENT.");
  else
    line_at(k, 3, 7, "NO Math CO-PROCESSOR !");
  if (equip & kGamePort)
    line_at(k, 4, 15, "GAME PORT PRESENT.");
  else
    line_at(k, 4, 7, "NO GAME PORT !");
  // This bit reads the other way round from the two above: set means absent, so the bright line
  // sits in the else branch.
  if (equip & kNoDma)
    line_at(k, 5, 7, "NO DMA !");
  else
    line_at(k, 5, 15, "There is DMA.");

  set_colors(k, 15, 0);
  move_cursor(k, 1, 6);
  // The counts are bit fields of the same word: 0x4000 >> 14 gives 1 printer, 0x0400 >> 9 gives 2
  // serial ports.
  console_print(k, "There are %d parallel printers.", (equip >> 14) & 3);
  move_cursor(k, 1, 7);
  console_print(k, "There are %d serial ports.", (equip >> 9) & 7);
  move_cursor(k, 1, 8);
  // The field holds one less than the number of drives, so 0x0040 prints 2.
  console_print(k, "There are %d disk drives.", ((equip >> 6) & 3) + 1);
  move_cursor(k, 1, 9);
  switch ((equip >> 4) & 3) {
    case 1: console_print(k, "The initial video mode is 40X25 with a COLOR card."); break;
    case 2: console_print(k, "The initial video mode is 80X25 with a COLOR card."); break;
    case 3: console_print(k, "The initial video mode is 80X25 with a MONO card."); break;
    default: break;  // a card with its own BIOS: nothing to say
  }
  move_cursor(k, 1, 10);
  console_print(k, "There is %dK of RAM.", memory_kb(k));
  int major = 0, minor = 0;
  dos_version(k, major, minor);
  move_cursor(k, 1, 11);
  console_print(k, "Reported DOS version   : %d.%d.", major, minor);
  move_cursor(k, 1, 12);
  console_print(k, "Drive %c is: ", 'A' + get_drive(k));
  console_print(k, "%s", media_text(first.fat_id));

  FatInfo second{};
  fat_info(k, 0, second);
  move_cursor(k, 1, 14);
  console_print(k, "sectors per cluster: %5u", unsigned(second.sectors_per_cluster));
  move_cursor(k, 1, 15);
  console_print(k, "FAT ID byte        : %5X", unsigned(second.fat_id));
  move_cursor(k, 1, 16);
  console_print(k, "number of clusters : %5u", unsigned(second.clusters));
  move_cursor(k, 1, 17);
  console_print(k, "bytes per sector   : %5u", unsigned(second.bytes_per_sector));

  if (ems_driver_present(k))
    line_at(k, 19, 15, "EMS driver is present >> ");
  else
    line_at(k, 19, 7, "EMS driver not found >> ");
  // The figure goes on row 19, where line_at left the cursor. It is extended memory whichever EMS
  // line was printed, and NULL stands for a query that returned false.
  set_colors(k, 15, 0);
  u16 extended = 0;
  if (extended_memory_kb(k, extended))
    console_print(k, " %u ", unsigned(extended));
  else
    console_print(k, "NULL");

  read_key(k);
  screen_init(k);
  k.draw_main_screen();
}

}  // namespace kob
