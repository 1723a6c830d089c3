// DOS streams over host files.
#include "host/dosfs/drives_fixture.h"

namespace host::dosfs {
namespace {

TEST_F(DrivesTest, WriteStreamsEndLinesWithCrLf) {
  disk.write("OLD.TXT", "old content that is long");
  start();
  int h = drives->open("NEW.TXT", StreamMode::WriteText);
  ASSERT_GE(h, 0);
  // Returns the 12 bytes it was given, not the 15 that reach the file once each of the three line
  // feeds gains a CR.
  EXPECT_EQ(drives->write(h, "one\ntwo\n\nend", 12), 12);
  EXPECT_EQ(drives->close(h), 0);
  EXPECT_EQ(disk.read("NEW.TXT"), "one\r\ntwo\r\n\r\nend");
  h = drives->open("old.txt", StreamMode::WriteText);  // truncates what it opens
  ASSERT_GE(h, 0);
  drives->write(h, "x\n", 2);
  drives->close(h);
  EXPECT_EQ(disk.read("OLD.TXT"), "x\r\n");
  EXPECT_FALSE(disk.exists("old.txt") && !disk.exists("OLD.TXT"));
}

// A write stream never closed goes with the drives, and so does its place
// among the files an ending signal removes.
TEST_F(DrivesTest, AnAbandonedWriteStreamGivesBackItsSignalGuard) {
  namespace tf = host::common::temporary_files;
  // Takes slots until hold fails, counts them, then gives all back, so the count leaves the table
  // as it was. A slot leaked by the stream would make the second count one smaller.
  auto free_slots = [] {
    std::vector<int> slots;
    for (int s; (s = tf::hold("/nonexistent/kob-test")) >= 0;) slots.push_back(s);
    for (int s : slots) tf::release(s);
    return slots.size();
  };
  const size_t before = free_slots();
  start();
  ASSERT_GE(drives->open("NEW.TXT", StreamMode::WriteText), 0);
  drives.reset();
  EXPECT_EQ(free_slots(), before);
  EXPECT_EQ(disk.exists("NEW.TXT"), false);
}

TEST_F(DrivesTest, StreamsRefuseWhatTheyMustNotTouch) {
  disk.write("RO.TXT", "protected");
  chmod(path("RO.TXT").c_str(), 0444);
  disk.mkdir("DIR");
  // A plain host open of a FIFO for reading waits until another process opens it for writing, so a
  // missing check would hang the test here instead of failing it.
  ASSERT_EQ(mkfifo(path("FIFO").c_str(), 0644), 0);
  start();
  EXPECT_EQ(drives->open("RO.TXT", StreamMode::ReadWriteBinary), -1);
  EXPECT_EQ(drives->open("RO.TXT", StreamMode::WriteText), -1);
  EXPECT_EQ(disk.read("RO.TXT"), "protected");
  EXPECT_EQ(read_all("RO.TXT"), "protected");
  for (StreamMode m : {StreamMode::ReadBinary, StreamMode::ReadWriteBinary, StreamMode::WriteText}) {
    EXPECT_EQ(drives->open("DIR", m), -1);
    EXPECT_EQ(drives->open("FIFO", m), -1);  // and without blocking
  }
  EXPECT_EQ(drives->open("NOSUCH.TXT", StreamMode::ReadWriteBinary), -1);
  EXPECT_EQ(drives->open("BAD+NAME.TXT", StreamMode::WriteText), -1);
  EXPECT_EQ(drives->open("PRN", StreamMode::WriteText), -1);
  EXPECT_FALSE(disk.exists("PRN"));
}

TEST_F(DrivesTest, PositionsAndReadWriteStreams) {
  disk.write("DATA", "0123456789");
  start();
  int h = drives->open("DATA", StreamMode::ReadWriteBinary);
  ASSERT_GE(h, 0);
  EXPECT_EQ(drives->read_byte(h), '0');
  EXPECT_EQ(drives->read_byte(h), '1');
  EXPECT_EQ(drives->get_pos(h), 2);
  // One position serves reading and writing: two bytes read put it at 2, "ab" replaces the bytes
  // at 2 and 3, and the next read gives '4' from place 4.
  EXPECT_EQ(drives->write(h, "ab", 2), 2);  // at the reader's place, no CR added
  EXPECT_EQ(drives->get_pos(h), 4);
  EXPECT_EQ(drives->read_byte(h), '4');
  EXPECT_EQ(drives->set_pos(h, 9), 0);
  EXPECT_EQ(drives->read_byte(h), '9');
  EXPECT_EQ(drives->read_byte(h), -1);
  EXPECT_EQ(drives->read_byte(h), -1);
  EXPECT_EQ(drives->set_pos(h, -1), -1);
  EXPECT_EQ(drives->close(h), 0);
  EXPECT_EQ(drives->close(h), -1);
  EXPECT_EQ(drives->read_byte(h), -1);
  EXPECT_EQ(disk.read("DATA"), "01ab456789");
}

// A text stream replaces the old file only when it was written whole.
TEST_F(DrivesTest, AWriteStreamThatFailsLeavesTheOldFile) {
  disk.write("LIST.DIR", "old list");
  chmod(path("LIST.DIR").c_str(), 0640);
  start();
  // Writing past the file size limit raises SIGXFSZ, which by default ends the process; ignored,
  // the write fails with an error instead.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  const std::string big(5000, 'x');
  setrlimit(RLIMIT_FSIZE, &small);
  // Only recorded here and checked once the limit is lifted, because the limit also covers test
  // output that goes to a file. -2 marks an open that failed, apart from the -1 of write and
  // close.
  int results[4] = {};
  for (int i = 0; i < 2; ++i) {
    const int h = drives->open(i ? "NEW.DIR" : "LIST.DIR", StreamMode::WriteText);
    results[2 * i] = h < 0 ? -2 : drives->write(h, big.data(), int(big.size()));
    results[2 * i + 1] = h < 0 ? -2 : drives->close(h);
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(results[0], -1);
  EXPECT_EQ(results[1], -1);
  EXPECT_EQ(results[2], -1);
  EXPECT_EQ(results[3], -1);
  EXPECT_EQ(disk.read("LIST.DIR"), "old list");
  // Lists the host directory itself, so a half-written temporary file left under any name would
  // show.
  EXPECT_EQ(host_names(disk.path()), Names{"LIST.DIR"});

  const int h = drives->open("LIST.DIR", StreamMode::WriteText);
  ASSERT_GE(h, 0);
  EXPECT_EQ(disk.read("LIST.DIR"), "old list");  // until the close
  EXPECT_EQ(drives->write(h, "new\n", 4), 4);
  EXPECT_EQ(drives->close(h), 0);
  EXPECT_EQ(disk.read("LIST.DIR"), "new\r\n");
  // The new content comes in with the permissions of the file it replaces.
  EXPECT_EQ(mode("LIST.DIR"), 0640u);
  EXPECT_EQ(host_names(disk.path()), Names{"LIST.DIR"});
}

}  // namespace
}  // namespace host::dosfs
