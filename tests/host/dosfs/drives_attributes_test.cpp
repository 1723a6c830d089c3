// Attributes and file times.
#include "host/dosfs/drives_fixture.h"

namespace host::dosfs {
namespace {

TEST_F(DrivesTest, FileTimesInPackedWords) {
  disk.write("OLD", "untouched");
  disk.write("NEW", "data");
  // The second slot is the modification time; UTIME_OMIT leaves the access time alone. The value
  // is 1826 days after the start of 1970, which is 1 January 1975.
  struct timespec ts[2] = {{0, UTIME_OMIT}, {157'766'400, 0}};  // 1975
  utimensat(AT_FDCWD, path("OLD").c_str(), ts, 0);
  start();
  // Both start at 1, so the zero time expected below can only come from the call.
  uint16_t t = 1, d = 1;
  int h = drives->open("OLD", StreamMode::ReadBinary);
  ASSERT_GE(h, 0);
  ASSERT_EQ(drives->get_file_time(h, t, d), 0);
  EXPECT_EQ(d, (0 << 9) | (1 << 5) | 1);  // read as 1980-01-01 00:00:00
  EXPECT_EQ(t, 0);
  drives->close(h);
  // A search record must hold the time to the same range as an open handle does.
  EXPECT_EQ(record("OLD").date, (0 << 9) | (1 << 5) | 1);

  h = drives->open("NEW", StreamMode::ReadWriteBinary);
  ASSERT_GE(h, 0);
  // Seconds are packed in units of two, so 10 stands for 20, and year 19 counts from 1980.
  const uint16_t want_t = (13 << 11) | (45 << 5) | 10, want_d = (19 << 9) | (6 << 5) | 30;  // 1999-06-30 13:45:20
  ASSERT_EQ(drives->set_file_time(h, want_t, want_d), 0);
  ASSERT_EQ(drives->get_file_time(h, t, d), 0);
  EXPECT_EQ(t, want_t);
  EXPECT_EQ(d, want_d);
  // An impossible day is carried over, not refused: February 1999 has 28 days, so day 30 becomes 2
  // March.
  ASSERT_EQ(drives->set_file_time(h, 0, (19 << 9) | (2 << 5) | 30), 0);  // 30 February
  ASSERT_EQ(drives->get_file_time(h, t, d), 0);
  EXPECT_EQ(d, (19 << 9) | (3 << 5) | 2);
  drives->close(h);
  EXPECT_EQ(disk.read("NEW"), "data");
  EXPECT_EQ(disk.read("OLD"), "untouched");
}

TEST_F(DrivesTest, AttributesSetAndReadBack) {
  disk.write("F.TXT");
  disk.mkdir("D");
  start();
  // Each value replaces the one before, and the closing 0x00 leaves the file writable with no bits
  // set.
  for (int a : {0x01, 0x02, 0x04, 0x20, 0x22, 0x27, 0x00}) {
    ASSERT_EQ(drives->set_attributes("F.TXT", uint16_t(a)), 0) << a;
    EXPECT_EQ(drives->get_attributes("f.txt"), a);
    EXPECT_EQ(record("F.TXT").attr, a);
  }
  // The directory bit is reported but not passed in: setting 0x03 reads back as 0x13, and setting
  // 0x00 as 0x10.
  EXPECT_EQ(drives->set_attributes("D", 0x03), 0);
  EXPECT_EQ(drives->get_attributes("D"), 0x13);
  EXPECT_EQ(mode("D") & S_IWUSR, 0u);
  EXPECT_EQ(drives->set_attributes("D", 0x00), 0);
  EXPECT_EQ(drives->get_attributes("D"), 0x10);
  EXPECT_NE(mode("D") & S_IWUSR, 0u);

  // Stored as Samba's hex text; read-only lives in the owner write bit.
  chmod(path("F.TXT").c_str(), 0664);
  ASSERT_EQ(drives->set_attributes("F.TXT", 0x23), 0);
  char value[16] = {};
  // The length is exactly 4, so no terminating zero is stored; the zeroed buffer supplies the one
  // EXPECT_STREQ needs.
  ASSERT_EQ(getxattr(path("F.TXT").c_str(), "user.DOSATTRIB", value, sizeof value), 4);
  EXPECT_STREQ(value, "0x23");
  // Only the owner's write bit goes, so 0664 becomes 0464 and the group can still write.
  EXPECT_EQ(mode("F.TXT"), 0464u);
  ASSERT_EQ(drives->set_attributes("F.TXT", 0x20), 0);  // the xattr changes on a read-only file
  EXPECT_EQ(mode("F.TXT"), 0664u);

  // Bits set through a Samba share (its binary form) show.
  set_xattr("F.TXT", std::string("\0\0\5\0\5\0\0\0\x11\0\0\0\x06\0\0\0\0\0\0\0\0\0\0\0", 24));
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x06);

  // Each value has a bit outside 0x27, and one such bit refuses the whole call: 0x30 fails
  // although it includes 0x20. The 0x06 set above must survive them all.
  for (int bad : {0x08, 0x10, 0x18, 0x30, 0x40, 0x100})
    EXPECT_EQ(drives->set_attributes("F.TXT", uint16_t(bad)), -1) << bad;
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x06);
  EXPECT_EQ(drives->get_attributes("NOSUCH"), -1);
  EXPECT_EQ(drives->set_attributes("NOSUCH", 0), -1);
}

TEST_F(DrivesTest, ALeadingDotAlwaysHides) {
  disk.write(".hidden");
  start();
  // Nothing is stored for this file: hidden comes from the dot in its host name, so a request
  // without 0x02 is refused and 0x06 is accepted.
  EXPECT_EQ(drives->get_attributes("HIDDEN~1"), 0x02);
  EXPECT_EQ(drives->set_attributes("HIDDEN~1", 0x00), -1);  // cannot be stored
  EXPECT_EQ(drives->set_attributes("HIDDEN~1", 0x06), 0);
  EXPECT_EQ(drives->get_attributes("HIDDEN~1"), 0x06);
}

TEST_F(DrivesTest, BitsThatCannotBeStoredFailAndChangeNothing) {
  FakeStore store;
  store.refuse = true;
  disk.write("F.TXT", "data");
  chmod(path("F.TXT").c_str(), 0444);
  start("", &store);
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x01);
  // Clearing read-only would turn the mode to 0644, but hidden cannot be stored. The call must
  // fail as a whole, with the mode still 0444.
  EXPECT_EQ(drives->set_attributes("F.TXT", 0x02), -1);  // hidden, and read-only off
  EXPECT_EQ(mode("F.TXT"), 0444u);
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x01);
  EXPECT_EQ(drives->set_attributes("F.TXT", 0x00), 0);  // read-only alone needs no extended attribute
  // The write bit comes back for the owner only, not for group or others.
  EXPECT_EQ(mode("F.TXT"), 0644u);
  store.refuse = false;
  EXPECT_EQ(drives->set_attributes("F.TXT", 0x24), 0);
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x24);
  EXPECT_EQ(disk.read("F.TXT"), "data");
}

// Samba takes read-only from the stored value alone, so it moves with the write bit.
TEST_F(DrivesTest, TheStoredValueCarriesReadOnlyWithTheWriteBit) {
  FakeStore store;
  disk.write("F.TXT");
  chmod(path("F.TXT").c_str(), 0644);
  start("", &store);
  ASSERT_EQ(drives->set_attributes("F.TXT", 0x01), 0);  // nothing stored before
  // The fake store is keyed by host path, so this finds the value only if Drives passes the same
  // string that path() builds; otherwise operator[] would yield 0.
  EXPECT_EQ(store.bits[path("F.TXT")], 0x01);
  EXPECT_EQ(mode("F.TXT"), 0444u);
  // Put straight into the store while the file is read-only, so the next call has to clear 0x01 in
  // both places and keep 0x20.
  store.bits[path("F.TXT")] = 0x21;
  ASSERT_EQ(drives->set_attributes("F.TXT", 0x20), 0);
  EXPECT_EQ(store.bits[path("F.TXT")], 0x20);
  EXPECT_EQ(mode("F.TXT"), 0644u);
  // Reading, the write bit is the truth.
  store.bits[path("F.TXT")] = 0x01;
  EXPECT_EQ(drives->get_attributes("F.TXT"), 0x00);
}

}  // namespace
}  // namespace host::dosfs
