// Figures for a 1.44 MB floppy image as a drive, against mtools doing the same:
// the root's listing, a 1 MB file copied in and copied out, one run each.
// Ours is given cold (the image opened for the one operation, as each mtools
// command does) and warm (the volume already open, as a drive holds it).
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "host/dosfs/fat/fat_volume.h"

using host::dosfs::VolumeError;
using host::dosfs::fat::FatVolume;

// Builds a scratch floppy image with outside commands, then times one listing and two copies,
// first by mtools and then by FatVolume calls. Each operation is a lambda handed to the same
// stopwatch. The steps share one image, so their order counts: a big file must be in the image
// before it can be copied out, and must be gone before the next one comes in.
static double ms(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

static void run(const std::string& command) {
  // A failed command is only reported and the run goes on, so a figure can stand for a command
  // that failed. The mtools times include starting the shell.
  if (system(command.c_str()) != 0) fprintf(stderr, "failed: %s\n", command.c_str());
}

static void list(FatVolume& v) {
  std::vector<host::dosfs::VolumeEntry> entries;
  v.list({}, entries);
}

static void copy_in(FatVolume& v, const std::string& host_file, const std::string& name) {
  VolumeError error;
  auto w = v.create({name}, error);
  std::ifstream in(host_file, std::ios::binary);
  char buf[32768];
  while (w) {
    in.read(buf, sizeof buf);
    // The count is tested, not the stream's state, so a short last block would still be written.
    // Here 1,048,576 bytes make 32 full blocks, and the 33rd read gets 0 and ends the loop.
    if (in.gcount() <= 0 || w->write(buf, size_t(in.gcount())) < 0) break;
  }
  if (!w || !w->commit(0x6000, 0x5D9E)) fprintf(stderr, "copy in failed\n");
}

static void copy_out(FatVolume& v, const std::string& name, const std::string& host_file) {
  VolumeError error;
  auto r = v.open_read({name}, error);
  std::ofstream out(host_file, std::ios::binary);
  char buf[32768];
  long n;
  while (r && (n = r->read(buf, sizeof buf)) > 0) out.write(buf, n);
}

int main() {
  char tmpl[] = "/tmp/kob-bench-fat-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl, image = dir + "/floppy.img", big = dir + "/big.bin";
  run("mkfs.fat -C " + image + " 1440 >/dev/null && head -c 1048576 /dev/urandom > " + big);
  for (int i = 0; i < 40; ++i) run("mcopy -i " + image + " /etc/hostname ::F" + std::to_string(i) + ".TXT");

  auto open = [&] {
    std::string reason;
    auto v = FatVolume::open(image, reason);
    if (!v) fprintf(stderr, "%s\n", reason.c_str());
    return v;
  };
  double m_list = ms([&] { run("mdir -i " + image + " ::/ >/dev/null"); });
  double m_in = ms([&] { run("mcopy -i " + image + " " + big + " ::MBIG.BIN"); });
  double m_out = ms([&] { run("mcopy -n -i " + image + " ::MBIG.BIN " + dir + "/mout.bin"); });
  // Makes room: the image holds 1,474,560 bytes in all, and two files of 1,048,576 would not fit.
  run("mdel -i " + image + " ::MBIG.BIN");

  // The volume open() returns is a temporary that lives until the call ends, so opening and
  // releasing it both fall within the time.
  double c_list = ms([&] { list(*open()); });
  double c_in = ms([&] { copy_in(*open(), big, "OBIG.BIN"); });
  double c_out = ms([&] { copy_out(*open(), "OBIG.BIN", dir + "/oout.bin"); });
  auto v = open();
  v->remove({"OBIG.BIN"});
  double w_list = ms([&] { list(*v); });
  double w_in = ms([&] { copy_in(*v, big, "WBIG.BIN"); });
  double w_out = ms([&] { copy_out(*v, "WBIG.BIN", dir + "/wout.bin"); });
  v.reset();
  // The echo leaves the shell with status 0, so a difference is printed once and not also reported
  // by run() as a failed command.
  run("cmp -s " + big + " " + dir + "/oout.bin && cmp -s " + big + " " + dir + "/wout.bin || echo 'copies differ!'");

  printf("1.44 MB floppy image, 40 small files, a 1 MB file (ms, one run)\n");
  printf("%-22s %10s %10s %10s\n", "", "list", "copy in", "copy out");
  printf("%-22s %10.2f %10.2f %10.2f\n", "mtools (mdir, mcopy)", m_list, m_in, m_out);
  printf("%-22s %10.2f %10.2f %10.2f\n", "ours, image opened", c_list, c_in, c_out);
  printf("%-22s %10.2f %10.2f %10.2f\n", "ours, volume open", w_list, w_in, w_out);
  run("rm -rf " + dir);
  return 0;
}
