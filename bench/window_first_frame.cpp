// The window beside the terminal: time from exec to the first presented
// frame (median of 10 starts) and the idle cost of the main screen over 10 s
// (CPU share and wake-ups a second, the clock ticking).
//
// The program measured is this benchmark's own binary, run again as the
// program with the same bindings as kob and a display that marks its first
// present on a pipe: the mark is exactly "the frame is shown", which an
// observer outside the window could only guess.
// Without DISPLAY it starts Xvfb (when installed) for the window's figures.
// Usage: bench_window_first_frame
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/entry.h"
#include "main/host_machine.h"
#include "main/settings.h"
#include "terminal_pty.h"

namespace {

using Clock = std::chrono::steady_clock;

// Forwards to the real display and writes one byte on fd after the first present.
class MarkingDisplay final : public host::Display {
 public:
  MarkingDisplay(host::Display& inner, int fd) : inner_(inner), fd_(fd) {}
  void present(const host::Frame& f) override {
    inner_.present(f);
    if (fd_ < 0) return;
    (void)!write(fd_, "x", 1);
    close(fd_);
    fd_ = -1;
  }
  void suspend() override { inner_.suspend(); }
  void resume() override { inner_.resume(); }
  void set_title(const std::string& title) override { inner_.set_title(title); }

 private:
  host::Display& inner_;
  int fd_;
};

// The program as main runs it, on the display named, silent.
int run_program(const char* kind, int mark_fd) {
  host::Settings settings = read_settings(environ);
  settings.sound = "off";
  HostMachine host(settings);
  std::string error;
  if (!host.open_display(kind, error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  MarkingDisplay marking(*host.display, mark_fd);
  host::Bindings bindings = host.bindings();
  bindings.display = &marking;
  auto k = std::make_unique<kob::Kob>(bindings);
  const char* args[] = {"KOB.EXE"};
  return kob::kob_main(*k, 1, args);
}

struct Run {
  pid_t pid = -1;
  bench::Program pty;  // the terminal's pseudo-terminal (unused by the window)
  double first_ms = -1;
};

// Starts the program and waits for its first frame.
bool start(const char* kind, const std::string& dir, Run& run) {
  int mark[2];
  if (pipe(mark) != 0) return false;
  const std::string self = host::common::os::own_executable();
  if (self.empty()) return false;
  const std::string fd = std::to_string(mark[1]);
  Clock::time_point t0 = Clock::now();
  if (!strcmp(kind, "terminal")) {
    if (!run.pty.start(self, dir, {"--program", kind, fd})) return false;
    run.pid = run.pty.pid;
  } else {
    run.pid = fork();
    if (run.pid == 0) {
      int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0), dup2(null_fd, 1);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execl(self.c_str(), self.c_str(), "--program", kind, fd.c_str(), (char*)nullptr);
      _exit(127);
    }
    run.pty.pid = run.pid;
  }
  close(mark[1]);
  // Drain the terminal's output meanwhile, as a terminal would.
  for (;;) {
    pollfd fds[2] = {{mark[0], POLLIN, 0}, {run.pty.master, POLLIN, 0}};
    if (::poll(fds, run.pty.master >= 0 ? 2 : 1, 10000) <= 0) break;
    if (fds[0].revents) {
      char c;
      if (read(mark[0], &c, 1) == 1) run.first_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      break;
    }
    if (fds[1].revents & POLLIN) run.pty.pump(0);
  }
  close(mark[0]);
  return run.first_ms >= 0;
}

void stop(Run& run) {
  if (run.pid <= 0) return;
  kill(run.pid, SIGTERM);
  for (int i = 0; i < 100 && waitpid(run.pid, nullptr, WNOHANG) != run.pid; ++i) run.pty.pump(10);
  if (run.pty.master >= 0) close(run.pty.master);
  run.pid = -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A virtual X display of our own when there is none.
pid_t start_xvfb() {
  if (getenv("DISPLAY") && *getenv("DISPLAY")) return 0;
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 1), dup2(null_fd, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  char buf[32] = {};
  pollfd p{fds[0], POLLIN, 0};
  ssize_t n = ::poll(&p, 1, 5000) > 0 ? read(fds[0], buf, sizeof buf - 1) : 0;
  close(fds[0]);
  if (n <= 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  std::string display = ":" + std::string(buf, strcspn(buf, "\n"));
  setenv("DISPLAY", display.c_str(), 1);
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && !strcmp(argv[1], "--program")) return run_program(argv[2], atoi(argv[3]));
  setenv("KOB_SOUND", "off", 1);
  unsetenv("COLORTERM");
  std::string dir = bench::temp_dir();
  pid_t xvfb = start_xvfb();
  printf("%-9s %16s %12s %14s\n", "display", "first frame, ms", "idle CPU %", "wake-ups/s");
  for (const char* kind : {"terminal", "window"}) {
    if (!strcmp(kind, "window") && xvfb < 0) {
      printf("%-9s (no X display and no Xvfb)\n", kind);
      continue;
    }
    std::vector<double> firsts;
    for (int i = 0; i < 10; ++i) {
      Run run;
      if (start(kind, dir, run)) firsts.push_back(run.first_ms);
      stop(run);
    }
    Run run;
    if (!start(kind, dir, run)) {
      printf("%-9s (the program did not start)\n", kind);
      stop(run);
      continue;
    }
    run.pty.pump(2000);  // start-up done, the first second ticked
    const int seconds = 10;
    double cpu0 = run.pty.cpu_seconds();
    long long wake0 = run.pty.wakeups();
    run.pty.pump(seconds * 1000);
    double cpu = run.pty.cpu_seconds() - cpu0;
    long long wakes = run.pty.wakeups() - wake0;
    stop(run);
    printf("%-9s %16.1f %12.3f %14.1f\n", kind, median(firsts), 100.0 * cpu / seconds, double(wakes) / seconds);
  }
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  return 0;
}
