// Idle cost of the program's main screen in a terminal: CPU share, wake-ups
// and bytes written per second over 10 s, the clock ticking.
// Usage: bench_terminal_idle [path/to/kob]
#include "terminal_pty.h"

int main(int argc, char** argv) {
  bench::Program p;
  std::string dir = bench::temp_dir();
  if (!p.start(bench::program_path(argc, argv), dir)) {
    fprintf(stderr, "cannot start the program\n");
    return 1;
  }
  p.pump(2000);  // start-up and the first screen
  const int seconds = 10;
  double cpu0 = p.cpu_seconds();
  long long wake0 = p.wakeups();
  long long written = p.pump(seconds * 1000);
  double cpu = p.cpu_seconds() - cpu0;
  long long wakes = p.wakeups() - wake0;
  p.stop();
  printf("idle over %d s: CPU %.3f s (%.2f %% of one core), %lld wake-ups (%.1f a second), %lld bytes written (%.0f a second)\n",
         seconds, cpu, 100.0 * cpu / seconds, wakes, double(wakes) / seconds, written, double(written) / seconds);
  return 0;
}
