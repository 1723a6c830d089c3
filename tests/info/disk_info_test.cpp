/*
 * Checks the disk information screen by its text and colours, cell by cell. A DiskInfoRun builds a
 * machine with a given equipment word, FAT figures and extended memory, and its run() scripts one
 * key, calls show_disk_info and copies the window at the first poll for input. The copy is what
 * the row checks read, because the window is gone once the call returns; the last test looks at
 * the machine itself to see what is left behind. Whatever a test pokes into memory has to be there
 * before run().
 */
#include "info/disk_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info_fixture.h"

namespace kob {
namespace {

using test::FatDos;
using test::Step;
using test::TestMachine;
using test::WatchedInput;
using test::WindowShot;
namespace keys = test::keys;

constexpr u8 kCleared = 0x09;  // the window is cleared in light blue on black

// The disk information screen as it waits for its key, on a machine whose
// drive layer answers fat_info with the given figures.
struct DiskInfoRun {
  // Has to stay ahead of fat, which is built from its drives: members are initialised in the order
  // of their declaration.
  TestMachine m;
  FatDos fat{*m.drives};
  WindowShot shot;
  bool shown = false;

  explicit DiskInfoRun(u16 equipment, std::vector<host::FatInfo> answers = {{4, 0xF8, 1000, 512}},
                       int32_t extended_kb = 15360) {
    m.hw.machine.equipment = equipment;
    m.hw.machine.extended_kb = extended_kb;
    fat.answers = std::move(answers);
    // The machine keeps a pointer to this object's own member, so a DiskInfoRun must not be copied
    // or moved once built.
    m.k().host.dos = &fat;
    screen_init(m.k());
  }

  void run(Step key = keys::ch('x')) {
    // At the first poll the page is complete and the key not yet taken, so this is the moment to
    // copy it.
    WatchedInput watch(m.hw.input, [this](int poll) {
      if (poll == 1) shot = WindowShot::of(m), shown = true;
    });
    m.k().host.input = &watch;
    m.script({key});
    show_disk_info(m.k());
    // watch is a local, so the pointer to it has to be replaced before run() returns. Later key
    // reads on the machine depend on this.
    m.k().host.input = &m.hw.input;
    // Fails when the screen returned without asking for a key, in which case shot holds nothing to
    // compare.
    ASSERT_TRUE(shown);
  }
};

// A whole window row: the text from column 1 in one attribute, blanks after it.
void expect_row(const WindowShot& s, int row, const std::string& text, u8 attr) {
  SCOPED_TRACE("window row " + std::to_string(row));
  // The text must fit in the window: if it were longer, the unsigned subtraction would wrap to a
  // huge count.
  std::string padded = text + std::string(test::kWinCols - text.size(), ' ');
  EXPECT_EQ(s.chars[row], padded);
  for (int c = 1; c <= test::kWinCols; ++c)
    EXPECT_EQ(s.attr(c, row), c <= int(text.size()) ? attr : kCleared) << "column " << c;
}

TEST(DiskInfoTest, EquipmentRowsFollowTheEquipmentWord) {
  struct Case {
    u16 equipment;
    const char* row3; u8 a3;
    const char* row4; u8 a4;
    const char* row5; u8 a5;
    const char* printers;
    const char* serial;
    const char* drives;
    const char* video;  // empty: row 9 stays blank
  };
  // Bit 1 is the coprocessor, bit 12 the game port, and bit 8 set means no DMA. Bits 14-15 count
  // printers, bits 9-11 serial ports, and bits 6-7 drives less one: 0x00C0 is 3, shown as 4. Bits
  // 4-5 choose the video text, 0 leaving the row blank. Bit 0 is set in the third case alone and
  // the zero word still gives 1 drive, so it does not affect the count.
  const Case cases[] = {
      {0xC000 | 0x1000 | 0x0030 | 0x0002, "MATH CO-PROCESSOR PRESENT.", 0x0F, "GAME PORT PRESENT.", 0x0F,
       "There is DMA.", 0x0F, "There are 3 parallel printers.", "There are 0 serial ports.",
       "There are 1 disk drives.", "The initial video mode is 80X25 with a MONO card."},
      {0x8000 | 0x0E00 | 0x0100 | 0x00C0 | 0x0010, "NO Math CO-PROCESSOR !", 0x07, "NO GAME PORT !", 0x07,
       "NO DMA !", 0x07, "There are 2 parallel printers.", "There are 7 serial ports.",
       "There are 4 disk drives.", "The initial video mode is 40X25 with a COLOR card."},
      {0x4000 | 0x0200 | 0x0040 | 0x0020 | 0x0001, "NO Math CO-PROCESSOR !", 0x07, "NO GAME PORT !", 0x07,
       "There is DMA.", 0x0F, "There are 1 parallel printers.", "There are 1 serial ports.",
       "There are 2 disk drives.", "The initial video mode is 80X25 with a COLOR card."},
      {0x0000, "NO Math CO-PROCESSOR !", 0x07, "NO GAME PORT !", 0x07, "There is DMA.", 0x0F,
       "There are 0 parallel printers.", "There are 0 serial ports.", "There are 1 disk drives.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "equipment " << std::hex << c.equipment);
    DiskInfoRun run(c.equipment);
    run.run();
    const WindowShot& s = run.shot;
    EXPECT_EQ(s.chars[1], " " + std::string("                 * * * D I S K * * *") + std::string(15, ' '));
    EXPECT_EQ(s.attr(19, 1), 0x0E);
    EXPECT_EQ(s.attr(1, 1), kCleared);
    // With an empty text the attribute goes unused and each column must have the cleared colour.
    // Rows 12, 14 to 17 and 19 depend on the FAT figures and on memory, and have tests of their
    // own below.
    expect_row(s, 2, "", 0);
    expect_row(s, 3, c.row3, c.a3);
    expect_row(s, 4, c.row4, c.a4);
    expect_row(s, 5, c.row5, c.a5);
    expect_row(s, 6, c.printers, 0x0F);
    expect_row(s, 7, c.serial, 0x0F);
    expect_row(s, 8, c.drives, 0x0F);
    expect_row(s, 9, c.video, 0x0F);
    expect_row(s, 10, "There is 640K of RAM.", 0x0F);
    expect_row(s, 11, "Reported DOS version   : 5.0.", 0x0F);
    expect_row(s, 13, "", 0);
    expect_row(s, 18, "", 0);
    expect_row(s, 20, "", 0);
    expect_row(s, 21, "", 0);
  }
}

TEST(DiskInfoTest, MediaTextAndFiguresFollowTheFatIdByte) {
  const struct {
    u8 id;
    const char* media;
    const char* hex;
  } cases[] = {
      {0xF0, "1.44 Hight Density.", "   F0"},    {0xF8, "FLOPPY DISK.", "   F8"},
      {0xF9, "1.2 Meg density.", "   F9"},       {0xFD, "360K low density.", "   FD"},
      {0xFA, "Unformatted or Unknow.", "   FA"}, {0x0A, "Unformatted or Unknow.", "    A"},
  };
  // The byte is shown in hex without a leading zero, right-aligned in five columns, so 0x0A ends
  // in a lone A. 0xFA and 0x0A match none of the known media and share the fallback text.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "FAT ID " << std::hex << int(c.id));
    DiskInfoRun run(0x0022, {{2, c.id, 1234, 512}});
    run.run();
    expect_row(run.shot, 12, std::string("Drive C is: ") + c.media, 0x0F);
    expect_row(run.shot, 14, "sectors per cluster:     2", 0x0F);
    expect_row(run.shot, 15, std::string("FAT ID byte        : ") + c.hex, 0x0F);
    expect_row(run.shot, 16, "number of clusters :  1234", 0x0F);
    expect_row(run.shot, 17, "bytes per sector   :   512", 0x0F);
  }
}

TEST(DiskInfoTest, FiguresComeFromTheSecondCallAndLargeCountsStayPositive) {
  // The two answers differ in every figure but the sector size, which tells the calls apart: the
  // media text follows the first ID, 0xF0, while rows 14 to 16 show 128, F8 and 40000 from the
  // second. As a signed 16-bit number 40000 would appear as -25536.
  DiskInfoRun run(0x0022, {{1, 0xF0, 2000, 512}, {128, 0xF8, 40000, 512}});
  run.run();
  EXPECT_EQ(run.fat.drives, (std::vector<int>{0, 0}));  // both for the current drive
  expect_row(run.shot, 12, "Drive C is: 1.44 Hight Density.", 0x0F);
  expect_row(run.shot, 14, "sectors per cluster:   128", 0x0F);
  expect_row(run.shot, 15, "FAT ID byte        :    F8", 0x0F);
  expect_row(run.shot, 16, "number of clusters : 40000", 0x0F);

  DiskInfoRun full(0x0022, {{255, 0xF8, 65535, 4096}});
  full.run();
  expect_row(full.shot, 14, "sectors per cluster:   255", 0x0F);
  expect_row(full.shot, 16, "number of clusters : 65535", 0x0F);
  expect_row(full.shot, 17, "bytes per sector   :  4096", 0x0F);
}

TEST(DiskInfoTest, ExpandedAndExtendedMemoryRow) {
  const std::string not_found = "EMS driver not found >> ";
  const std::string present = "EMS driver is present >> ";
  // The vector table of the machine is empty: no driver.
  struct Case {
    const char* device;  // the name put at C000:000A behind vector 67h, or none
    int32_t extended_kb;
    std::string label;
    u8 label_attr;
    std::string size;
  };
  // The driver counts as present only if all eight characters match, case included. The size is
  // independent of that: -1 gives NULL without blanks around it, while 0 is an ordinary size.
  const Case cases[] = {
      {nullptr, 15360, not_found, 0x07, " 15360 "},
      {nullptr, -1, not_found, 0x07, "NULL"},
      {"EMMXXXX0", 0, present, 0x0F, " 0 "},
      {"emmxxxx0", 65535, not_found, 0x07, " 65535 "},
      {"EMMXXXX1", -1, not_found, 0x07, "NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label + c.size);
    DiskInfoRun run(0x0022, {{4, 0xF8, 1000, 512}}, c.extended_kb);
    if (c.device) {
      // Vector 67h lies at 0000:019C, offset first and then segment. The name is looked for at
      // offset 0x0A of that segment, where a device driver's header keeps it.
      poke(run.m.k(), 0, 0x67 * 4, 0x0000);
      poke(run.m.k(), 0, 0x67 * 4 + 2, 0xC000);
      // Memory is written in words with the low byte first, so "EM" goes in as 0x4D45.
      for (int i = 0; i < 8; i += 2)
        poke(run.m.k(), 0xC000, u16(0x0A + i), u16(u8(c.device[i]) | u8(c.device[i + 1]) << 8));
    }
    run.run();
    const WindowShot& s = run.shot;
    EXPECT_EQ(s.chars[19], c.label + c.size + std::string(test::kWinCols - c.label.size() - c.size.size(), ' '));
    // The row has two colours, which expect_row cannot check: the label takes its own, and the
    // size after it is bright, its blanks included.
    for (int col = 1; col <= int(c.label.size()); ++col) EXPECT_EQ(s.attr(col, 19), c.label_attr);
    for (int col = int(c.label.size()) + 1; col <= int(c.label.size() + c.size.size()); ++col)
      EXPECT_EQ(s.attr(col, 19), 0x0F);
  }
}

TEST(DiskInfoTest, OneKeyClosesAndTheMainScreenComesBack) {
  DiskInfoRun run(0x0022);
  run.run(keys::F(1));  // any key; an extended one leaves its second code waiting
  Kob& k = run.m.k();
  EXPECT_TRUE(run.m.hw.input.finished());
  EXPECT_EQ(run.m.ch(2, 3), 218);  // the key panel's frame
  EXPECT_EQ(run.m.row(15).find("Drive C is"), std::string::npos);
  TextInfo t = text_info(k);
  EXPECT_EQ(t.winleft, 1);
  EXPECT_EQ(t.wintop, 1);
  EXPECT_EQ(t.winright, 80);
  EXPECT_EQ(t.winbottom, 25);
  // An extended key arrives as 0 and then its scan code. The screen takes the 0 alone, so 0x3B for
  // F1 is still waiting for the next reader.
  EXPECT_EQ(key_ready(k), 1);
  EXPECT_EQ(read_key(k), 0x3B);
}

}  // namespace
}  // namespace kob
