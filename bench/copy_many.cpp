// Figures for a batch file of 20,000 COPY lines, each a 4 KiB file into one
// directory of another drive, against cp -r and cp -r then sync, taken in
// turns, on tmpfs and on the disk; with what the 1st, 10,000th and 20,000th
// copy cost (the median of the hundred copies around each).
//
//   bench_copy_many [files] [rounds] [tmpfs dir] [disk dir]
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dosfs/drives.h"
#include "host/interpreter/command_interpreter.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Each COPY ends by saying how many files it copied: the time between two
// such lines is what one copy cost.
struct TimedSession final : host::InterpreterSession {
  void print(std::string_view text) override {
    if (text.find("file(s) copied") != std::string_view::npos) ends.push_back(Clock::now());
  }
  void hand_over_terminal() override {}
  void take_back_terminal() override {}
  std::vector<Clock::time_point> ends;
};

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// The median cost, in microseconds, of the copies from at on (at most 100).
double cost_at(const std::vector<Clock::time_point>& ends, Clock::time_point start, size_t at) {
  std::vector<double> us;
  for (size_t i = at; i < ends.size() && i < at + 100; ++i)
    us.push_back(std::chrono::duration<double, std::micro>(ends[i] - (i ? ends[i - 1] : start)).count());
  if (us.empty()) return 0;
  std::nth_element(us.begin(), us.begin() + long(us.size() / 2), us.end());
  return us[us.size() / 2];
}

struct Figures {
  std::vector<double> kob, cp, cp_sync;
  double first = 0, middle = 0, last = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

Figures measure(const std::string& base, int files, int rounds) {
  const std::string src = base + "/src", dst = base + "/dst";
  fs::remove_all(base);
  fs::create_directories(src);
  const std::string block(4096, 'x');
  std::string batch;
  for (int i = 1; i <= files; ++i) {
    char name[16];
    snprintf(name, sizeof name, "F%07d.DAT", i);
    const int fd = ::open((src + "/" + name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd >= 0) {
      if (::write(fd, block.data(), block.size()) < 0) perror("write");
      ::close(fd);
    }
    batch += std::string("COPY ") + name + " D:\\\r\n";
  }
  const std::string bat_dir = base + "/bat";
  fs::create_directories(bat_dir);
  if (FILE* f = fopen((bat_dir + "/GO.BAT").c_str(), "wb")) {
    fwrite(batch.data(), 1, batch.size(), f);
    fclose(f);
  }
  run({"sync"});
  Figures out;
  for (int round = 0; round < rounds; ++round) {
    // kob: the batch file through the interpreter, ending with its sync.
    fs::remove_all(dst);
    fs::create_directories(dst);
    run({"sync"});
    {
      host::dosfs::Drives::Config c;
      c.roots['C'] = src;
      c.roots['E'] = bat_dir;
      c.roots['D'] = dst;
      c.cwd = src;
      host::dosfs::Drives drives(c);
      host::interpreter::CommandInterpreter interpreter(drives, drives);
      TimedSession session;
      session.ends.reserve(size_t(files));
      const Clock::time_point t = Clock::now();
      interpreter.run("E:\\GO.BAT", session);
      out.kob.push_back(seconds_since(t));
      if (int(session.ends.size()) != files) fprintf(stderr, "only %zu copies\n", session.ends.size());
      if (round == rounds - 1) {
        out.first = cost_at(session.ends, t, 0);
        out.middle = cost_at(session.ends, t, size_t(files / 2 - 1));
        out.last = cost_at(session.ends, t, size_t(std::max(0, files - 100)));
      }
    }
    fs::remove_all(dst);
    run({"sync"});
    Clock::time_point t = Clock::now();
    run({"cp", "-r", src, dst});
    out.cp.push_back(seconds_since(t));
    fs::remove_all(dst);
    run({"sync"});
    t = Clock::now();
    run({"cp", "-r", src, dst});
    run({"sync"});
    out.cp_sync.push_back(seconds_since(t));
  }
  fs::remove_all(base);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? atoi(argv[1]) : 20000;
  const int rounds = argc > 2 ? atoi(argv[2]) : 3;
  const std::string tmpfs = argc > 3 ? argv[3] : "/dev/shm";
  const std::string disk = argc > 4 ? argv[4] : "/var/tmp";
  for (const auto& [label, dir] : {std::pair<const char*, std::string>{"tmpfs", tmpfs}, {"disk", disk}}) {
    const std::string base = dir + "/kob-bench-copy-" + std::to_string(getpid());
    const Figures f = measure(base, files, rounds);
    const double kob = median(f.kob), cp = median(f.cp), cp_sync = median(f.cp_sync);
    printf("%s (%s): %d files of 4 KiB by a batch file: kob %.3f s, cp -r %.3f s, cp -r + sync %.3f s"
           " (%.2fx cp -r + sync, goal at most 3x); per copy: 1st %.1f us, %dth %.1f us, %dth %.1f us\n",
           label, dir.c_str(), files, kob, cp, cp_sync, cp_sync > 0 ? kob / cp_sync : 0, f.first, files / 2,
           f.middle, files, f.last);
  }
  return 0;
}
