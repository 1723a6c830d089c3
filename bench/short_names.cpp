// Figures for a directory of 100,000 entries: short-name generation alone, and
// a scan's search pass (first read, and again with the listing kept).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dosfs/drives.h"
#include "host/dosfs/short_names.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Times short-name generation in memory, then creates files under the same names and times
// searches over them. One Drives object serves all the searches, so later passes can use what the
// first one read. The clock is restarted before each stage, and the generated short names are kept
// to the end for the single lookup.
static double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int main(int argc, char** argv) {
  const int n = argc > 1 ? atoi(argv[1]) : 100000;
  std::vector<std::string> names;
  names.reserve(size_t(n));
  // Long names sharing prefixes force tails; a few fit 8.3 as they are.
  for (int i = 0; i < n; ++i) {
    switch (i % 4) {
      case 0: names.push_back("Long File Name " + std::to_string(i) + ".txt"); break;
      case 1: names.push_back("report-" + std::to_string(i) + ".tar.gz"); break;
      case 2: names.push_back("f" + std::to_string(i) + ".c"); break;
      default: names.push_back("Photo_" + std::to_string(i) + ".jpeg"); break;
    }
  }
  // Sorting is done on a copy made before the clock starts. The sort itself counts in the figure,
  // and the files are later created in the unsorted order.
  std::vector<std::string> sorted = names;
  auto t0 = Clock::now();
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> dos = host::dosfs::short_names(sorted);
  printf("short names for %d host names: %.1f ms\n", n, ms_since(t0));

  std::string dir = (fs::temp_directory_path() / "kob-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  t0 = Clock::now();
  for (const std::string& name : names) {
    int fd = ::open((dir + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
    // Closed at once, so that the number of files is not bound by the limit on open descriptors.
    if (fd >= 0) ::close(fd);
  }
  printf("creating the directory: %.1f ms\n", ms_since(t0));

  host::dosfs::Drives::Config c;
  c.roots['C'] = dir;
  c.cwd = dir;
  host::dosfs::Drives drives(c);
  for (const char* pass : {"first scan (reads the directory)", "second scan (listing kept)"}) {
    t0 = Clock::now();
    host::FindRecord rec;
    int found = 0;
    // Counted in the body, so with more entries than the limit the pass prints exactly 32767,
    // after one further find_next.
    for (int r = drives.find_first("*.*", 22, rec); r == 0 && found < 32767; r = drives.find_next(rec)) ++found;
    printf("%s: %d entries in %.1f ms\n", pass, found, ms_since(t0));
  }
  t0 = Clock::now();
  host::FindRecord rec;
  int all = 0;
  // No limit here: the pass runs until find_next returns something other than 0.
  for (int r = drives.find_first("*.*", 22, rec); r == 0; r = drives.find_next(rec)) ++all;
  printf("full search pass: %d entries in %.1f ms\n", all, ms_since(t0));
  t0 = Clock::now();
  // Takes the middle name, index 50,000 of 100,000. It was generated in memory, so it is found
  // only if the drive gives that directory the same short names.
  int attr = drives.get_attributes(dos[size_t(n) / 2].c_str());
  printf("one lookup by short name: %.3f ms (attr %d)\n", ms_since(t0), attr);

  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
