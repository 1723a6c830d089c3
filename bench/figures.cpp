// The figures that matter for this program alone, in one run: the first frame
// of directories of 50, 10,000 and 100,000 files, the memory it takes, the
// bytes a Down and a page turn send, how soon a Down is answered, and the
// wake-ups of an idle second.
// Usage: bench_figures [path/to/kob] [runs]
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "terminal_pty.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kMarker = "FILE_0~1.TXT";  // the first file of every fixture

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// n empty files file_000000.txt ... and two directories.
std::string make_fixture(int n) {
  std::string dir = bench::temp_dir_empty();
  char name[64];
  for (int i = 0; i < n; ++i) {
    snprintf(name, sizeof name, "/file_%06d.txt", i);
    int fd = ::open((dir + name).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) ::close(fd);
  }
  ::mkdir((dir + "/dir_alpha").c_str(), 0755);
  ::mkdir((dir + "/dir_beta").c_str(), 0755);
  return dir;
}

struct Start {
  double ms = -1;
  long long rss_kb = -1, peak_kb = -1;
};

Start first_frame(const std::string& program, const std::string& dir) {
  bench::Program p;
  Start s;
  auto t0 = Clock::now();
  if (!p.start(program, dir)) return s;
  if (p.wait_for_text(kMarker, 10000)) s.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  p.pump(300);
  s.rss_kb = p.status_kb("VmRSS:");
  s.peak_kb = p.status_kb("VmHWM:");
  p.stop();
  return s;
}

long long median_bytes(bench::Program& p, const char* key, int presses) {
  std::vector<double> sizes;
  for (int i = 0; i < presses; ++i) {
    p.send(key);
    sizes.push_back(double(p.settle(120)));
  }
  return (long long)median(sizes);
}

// From a key written to the terminal to the first byte of the answer.
double median_answer_ms(bench::Program& p, const char* key, int presses) {
  std::vector<double> ms;
  for (int i = 0; i < presses; ++i) {
    auto t0 = Clock::now();
    p.send(key);
    pollfd ready{p.master, POLLIN, 0};
    if (poll(&ready, 1, 2000) == 1) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    p.settle(120);
  }
  return median(ms);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = bench::program_path(argc, argv);
  const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
  printf("figures of %s (medians of %d starts)\n", program.c_str(), runs);
  std::string small;
  for (int n : {50, 10000, 100000}) {
    std::string dir = make_fixture(n);
    first_frame(program, dir);  // warm: the directory is in the host's cache
    std::vector<double> ms;
    Start last;
    for (int r = 0; r < runs; ++r) {
      last = first_frame(program, dir);
      ms.push_back(last.ms);
    }
    printf("first frame, %6d files: %7.2f ms; RSS %5.1f MiB, peak %5.1f MiB\n", n, median(ms),
           double(last.rss_kb) / 1024, double(last.peak_kb) / 1024);
    if (n == 10000) small = dir;
    else std::filesystem::remove_all(dir);
  }

  // Keys and idling on a directory that fills more than a page.
  bench::Program p;
  if (!p.start(program, small)) return 1;
  p.wait_for_text(kMarker, 10000);
  p.settle(300);
  printf("bytes a Down: %lld, a page turn: %lld (medians; a clock tick may fall in)\n", median_bytes(p, "\x1b[B", 15),
         median_bytes(p, "\x1b[6~", 15));
  p.settle(300);
  printf("Down to its first answering byte: %.3f ms (median)\n", median_answer_ms(p, "\x1b[B", 15));
  p.settle(300);
  const int seconds = 5;
  double cpu0 = p.cpu_seconds();
  long long wake0 = p.wakeups();
  long long written = p.pump(seconds * 1000);
  printf("idle: %.1f wake-ups a second, %.3f %% of a core, %lld bytes a second\n",
         double(p.wakeups() - wake0) / seconds, 100.0 * (p.cpu_seconds() - cpu0) / seconds, written / seconds);
  p.stop();
  std::filesystem::remove_all(small);
  return 0;
}
