#include <gtest/gtest.h>

#include <string>

#include "host/system/machine_figures.h"
#include "host/system/system.h"
#include "support/machine.h"

namespace host::system {
namespace {

using kob::test::TempDir;

TEST(MachineInfoTest, EquipmentWordLayout) {
  struct Case {
    HostEquipment e;
    uint16_t word;
  };
  const Case cases[] = {
      {{true, 0, 0, 0}, 0x0022},   // coprocessor and 80 x 25 colour only
      {{false, 0, 0, 0}, 0x0020},
      {{true, 0, 0, 1}, 0x0023},   // one floppy: bit 0, count - 1 = 0
      {{true, 0, 0, 2}, 0x0063},
      {{true, 2, 0, 0}, 0x0422},
      {{true, 9, 0, 0}, 0x0E22},   // at most 7 serial ports
      {{true, 0, 1, 0}, 0x4022},
      {{true, 0, 3, 0}, 0xC022},
      {{true, 0, 5, 0}, 0xC022},   // at most 3 printers
      {{true, 3, 2, 2}, 0x8663},
  };
  for (const Case& c : cases)
    EXPECT_EQ(equipment_word_of(c.e), c.word)
        << c.e.coprocessor << " " << c.e.serial_ports << " " << c.e.parallel_printers << " " << c.e.floppy_drives;
}

// A host's system files under a temporary root.
struct FakeHost {
  TempDir root;
  Settings settings;
  HostEquipment read() { return read_host_equipment(root.path(), settings); }
};

TEST(MachineInfoTest, CountsRealSerialPortsPrintersAndMappedFloppies) {
  FakeHost h;
  h.root.write("sys/class/tty/ttyS0/type", "4\n");
  h.root.write("sys/class/tty/ttyS1/type", "0\n");  // no chip at that address
  h.root.write("sys/class/tty/ttyS2/type", "4\n");
  h.root.write("sys/class/tty/ttyS3/type", "0\n");
  h.root.write("sys/class/tty/tty1/type", "4\n");   // not a serial port
  h.root.write("sys/class/printer/lp0/dev", "6:0\n");
  h.root.write("sys/class/usbmisc/lp1/dev", "180:1\n");
  h.root.write("sys/class/usbmisc/hiddev0/dev", "180:96\n");
  h.root.write("dev/lp5");  // device nodes count only without sysfs
  h.settings.drive_root('B') = "/media/floppy";
  h.settings.drive_root('A') = "";  // set but empty: not mapped
  HostEquipment e = h.read();
  EXPECT_EQ(e.serial_ports, 2);
  EXPECT_EQ(e.parallel_printers, 2);
  EXPECT_EQ(e.floppy_drives, 1);
  EXPECT_TRUE(e.coprocessor);

  h.settings.drive_root('A') = "/media/a";
  EXPECT_EQ(h.read().floppy_drives, 2);
}

TEST(MachineInfoTest, SerialTableAndDeviceNodesWhenSysfsIsMissing) {
  FakeHost h;
  h.root.write("proc/tty/driver/serial",
               "serinfo:1.0 driver revision:\n"
               "0: uart:16550A port:000003F8 irq:4 tx:0 rx:0 RTS|DTR\n"
               "1: uart:unknown port:000002F8 irq:3\n"
               "2: uart:16550A port:000003E8 irq:4 tx:0 rx:0\n");
  h.root.write("dev/lp0");  // a plain file, not a character device
  HostEquipment e = h.read();
  EXPECT_EQ(e.serial_ports, 2);
  EXPECT_EQ(e.parallel_printers, 0);
  EXPECT_EQ(e.floppy_drives, 0);

  FakeHost bare;  // nothing readable: no ports, no printers
  EXPECT_EQ(bare.read().serial_ports, 0);
  EXPECT_EQ(bare.read().parallel_printers, 0);
}

TEST(MachineInfoTest, ExtendedMemoryFromMeminfo) {
  const struct {
    const char* text;
    int32_t kb;
  } cases[] = {
      {"MemTotal:       24680652 kB\nMemFree: 100 kB\n", 65535},
      {"MemTotal:           2048 kB\n", 1024},
      {"MemTotal:          66559 kB\n", 65535},
      {"MemTotal:          66558 kB\n", 65534},
      {"MemTotal:            512 kB\n", 0},
      {"MemFree:    100 kB\nMemTotal:  4096 kB\n", 3072},
      {"MemFree:    100 kB\n", -1},
      {"MemTotal: kB\n", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(extended_kb_of_meminfo(c.text), c.kb) << c.text;
}

TEST(MachineInfoTest, HostFiguresOfThisMachine) {
  Settings settings;
  HostMachineInfo info(settings);
  uint16_t w = info.equipment_word();
  EXPECT_EQ(w & 0x0032, 0x0022);  // coprocessor, 80 x 25 colour
  EXPECT_EQ(w & 0x00C1, 0);       // no floppy letters mapped
  EXPECT_EQ(w & 0x1100, 0);       // DMA, no game port
  settings.drive_root('A') = "/tmp";
  EXPECT_EQ(HostMachineInfo(settings).equipment_word() & 0x00C1, 0x0001);
  settings.drive_root('B') = "/tmp";
  EXPECT_EQ(HostMachineInfo(settings).equipment_word() & 0x00C1, 0x0041);

  const int32_t kb = info.extended_memory_kb();
  EXPECT_GE(kb, 0);  // Linux always has /proc/meminfo
  EXPECT_LE(kb, 65535);
}

}  // namespace
}  // namespace host::system
