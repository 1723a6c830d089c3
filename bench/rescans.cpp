// Figures for re-reading a big directory that keeps changing: resident memory
// and listings alive after the first scan and after twenty, each scan stopping
// at 32,767 entries as the panel's does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/common/os_calls.h"
#include "host/dosfs/drives.h"
#include "host/dosfs/listing.h"

namespace fs = std::filesystem;

static long resident_kb() { return long(host::common::os::resident_bytes() / 1024); }

static void panel_scan(host::dosfs::Drives& drives) {
  host::FindRecord rec;
  int found = 0;
  for (int r = drives.find_first("*.*", 22, rec); r == 0 && ++found < 32767; r = drives.find_next(rec)) {
  }
}

int main(int argc, char** argv) {
  const int n = argc > 1 ? atoi(argv[1]) : 200000;
  std::string dir = (fs::temp_directory_path() / "kob-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  for (int i = 0; i < n; ++i) {
    int fd = ::open((dir + "/Long File Name " + std::to_string(i) + ".txt").c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) ::close(fd);
  }
  host::dosfs::Drives::Config c;
  c.roots['C'] = dir;
  c.cwd = dir;
  host::dosfs::Drives drives(c);
  long first = 0;
  for (int round = 1; round <= 20; ++round) {
    panel_scan(drives);
    if (round == 1) first = resident_kb();
    // The directory changes, as under a program writing into it.
    struct timespec t[2] = {{0, UTIME_OMIT}, {1000000 + round, 0}};
    utimensat(AT_FDCWD, dir.c_str(), t, 0);
  }
  printf("%d entries: resident after 1 scan %ld kB, after 20 scans %ld kB; listings alive %ld\n", n, first,
         resident_kb(), host::dosfs::Listing::live());
  fs::remove_all(dir);
  return 0;
}
