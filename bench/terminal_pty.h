#pragma once
// Runs the program on a pseudo-terminal for the terminal benchmarks.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/os_calls.h"

namespace bench {

// The program next to this benchmark's build directory, or the one named.
// Made absolute: the program starts in another directory.
inline std::string program_path(int argc, char** argv) {
  std::string s;
  if (argc > 1) {
    s = argv[1];
  } else {
    s = host::common::os::own_executable();
    s = s.substr(0, s.rfind('/')) + "/../kob";
  }
  char full[PATH_MAX];
  return realpath(s.c_str(), full) ? std::string(full) : s;
}

struct Program {
  pid_t pid = -1;
  int master = -1;
  long long bytes = 0;

  // Runs path in dir on a new 80 x 25 pseudo-terminal, with args after its name.
  bool start(const std::string& path, const std::string& dir, const std::vector<std::string>& args = {}) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) || unlockpt(master)) return false;
    std::string slave_name = ptsname(master);
    pid = fork();
    if (pid == 0) {
      setsid();
      int slave = open(slave_name.c_str(), O_RDWR);
      ioctl(slave, TIOCSCTTY, 0);
      winsize ws{25, 80, 0, 0};
      ioctl(slave, TIOCSWINSZ, &ws);
      dup2(slave, 0), dup2(slave, 1), dup2(slave, 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("KOB_SOUND", "off", 1);
      unsetenv("COLORTERM");
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    return pid > 0;
  }
  // Reads (and answers the start-up queries, as a plain xterm would) for ms.
  long long pump(int ms) {
    long long got = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0) break;
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) continue;
      char b[65536];
      ssize_t n = read(master, b, sizeof b);
      if (n <= 0) break;
      std::string s(b, size_t(n));
      if (s.find("\x1b[c") != std::string::npos) send("\x1b[?62;22c");
      got += n;
    }
    bytes += got;
    return got;
  }
  // Reads until text appears on the screen (escape sequences left out) or
  // timeout_ms pass; false if it never did.
  bool wait_for_text(const std::string& text, int timeout_ms) {
    std::string shown;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool in_escape = false;
    for (;;) {
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) continue;
      char b[65536];
      ssize_t n = read(master, b, sizeof b);
      if (n <= 0) return false;
      bytes += n;
      std::string s(b, size_t(n));
      if (s.find("\x1b[c") != std::string::npos) send("\x1b[?62;22c");
      for (char c : s) {
        if (c == '\x1b') in_escape = true;
        else if (in_escape && c != '[' && c >= 0x40 && c <= 0x7E) in_escape = false;
        else if (!in_escape) shown += c;
      }
      if (shown.find(text) != std::string::npos) return true;
    }
  }
  // Resident and peak resident memory, in KiB.
  long long status_kb(const char* field) const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
      if (line.rfind(field, 0) == 0) return std::stoll(line.substr(strlen(field)));
    return -1;
  }
  // Reads until the output has been quiet for quiet_ms.
  long long settle(int quiet_ms) {
    long long got = 0;
    for (;;) {
      long long n = pump(quiet_ms);
      if (n == 0) return got;
      got += n;
    }
  }
  void send(const std::string& s) { (void)!write(master, s.data(), s.size()); }
  // User and system CPU seconds, and voluntary context switches (wake-ups).
  double cpu_seconds() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    std::istringstream in(line.substr(line.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
      if (i == 14) utime = std::stoll(field);
      if (i == 15) stime = std::stoll(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  }
  long long wakeups() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoll(line.substr(24));
    return -1;
  }
  void stop() {
    if (pid <= 0) return;
    send("\x1b");
    for (int i = 0; i < 40; ++i) {
      pump(50);
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

inline std::string temp_dir_empty() {
  char tmpl[] = "/tmp/kob_bench_XXXXXX";
  return mkdtemp(tmpl);
}

inline std::string temp_dir() {
  char tmpl[] = "/tmp/kob_bench_XXXXXX";
  std::string d = mkdtemp(tmpl);
  for (int i = 0; i < 30; ++i) {
    std::ofstream(d + "/FILE" + std::to_string(i) + ".TXT") << "x";
  }
  return d;
}

}  // namespace bench
