// Figures for archives and CD images as drives, against the same files in a
// host directory: the first page of the drive (the drive opened and one
// panel's scan), a COPY of the largest member, and the last member of a solid
// 7z read twice (the second time from the cache). The archivers' own listings
// are the floor. Needs zip, unzip, genisoimage, 7zz and bsdtar.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/dosfs/drives.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 10000;
constexpr int kPanel = 349;  // what one scan of the panel reads

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double run_ms(const std::string& command) {
  const auto t = Clock::now();
  if (system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return ms_since(t);
}

std::unique_ptr<host::dosfs::Drives> drive(const std::string& root, const std::string& cwd) {
  host::dosfs::Drives::Config c;
  c.roots['C'] = cwd;
  c.roots['E'] = root;
  c.cwd = cwd;
  return std::make_unique<host::dosfs::Drives>(c);
}

double first_page(const std::string& root, const std::string& cwd) {
  const auto t = Clock::now();
  auto d = drive(root, cwd);
  host::FindRecord rec;
  int found = 0;
  for (int r = d->find_first("E:\\DATA\\*.*", 22, rec); r == 0 && ++found < kPanel; r = d->find_next(rec)) {
  }
  return ms_since(t);
}

// The drive's first use reads its listing: done before a figure of reading.
void list_once(host::dosfs::Drives& d) {
  host::FindRecord rec;
  d.find_first("E:\\*.*", 22, rec);
}

// The member read in blocks into a host file, as COPY does.
double copy_member(host::dosfs::Drives& d, const char* path, const std::string& out) {
  const auto t = Clock::now();
  const int h = d.open(path, host::StreamMode::ReadBinary);
  if (h < 0) return -1;
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  char buf[65536];
  for (int n; (n = d.read_block(h, buf, sizeof buf)) > 0;)
    if (write(fd, buf, size_t(n)) != n) break;
  ::close(fd);
  d.close(h);
  return ms_since(t);
}

}  // namespace

int main() {
  std::string work = (fs::temp_directory_path() / "kob-bench-archives-XXXXXX").string();
  if (!mkdtemp(work.data())) return 1;
  const std::string data = work + "/DATA";
  fs::create_directories(data);
  std::string blob(4 << 20, 'k');
  for (size_t i = 0; i < blob.size(); i += 7) blob[i] = char('a' + (i / 7) % 26);
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    snprintf(name, sizeof name, "/F%05d.TXT", i);
    std::ofstream(data + name) << "member " << i << "\n" << std::string(size_t(i % 500), 'x');
  }
  std::ofstream(data + "/BIG.DAT") << blob;
  std::ofstream(data + "/ZLAST.TXT") << "the last member\n";
  const std::string cd = "cd '" + work + "' && ";
  run_ms(cd + "zip -qr data.zip DATA");
  run_ms(cd + "mkdir -p iso && mv DATA iso/ && genisoimage -quiet -o data.iso iso && mv iso/DATA . && rmdir iso");
  run_ms(cd + "7zz a -ms=on -bd data.7z DATA");

  printf("%d files and one of %zu bytes:\n", kFiles + 2, blob.size());
  printf("  first page (drive opened, one panel scan): host dir %.1f ms, ZIP %.1f ms, ISO %.1f ms\n",
         first_page(work, work), first_page(work + "/data.zip", work), first_page(work + "/data.iso", work));
  printf("  floor: bsdtar -tf ZIP %.1f ms, unzip -l ZIP %.1f ms, bsdtar -tf ISO %.1f ms\n",
         run_ms("bsdtar -tf '" + work + "/data.zip'"), run_ms("unzip -l '" + work + "/data.zip'"),
         run_ms("bsdtar -tf '" + work + "/data.iso'"));
  {
    auto h = drive(work, work);
    auto z = drive(work + "/data.zip", work);
    auto i = drive(work + "/data.iso", work);
    list_once(*h);
    list_once(*z);
    list_once(*i);
    printf("  COPY of BIG.DAT: host dir %.1f ms, ZIP %.1f ms, ISO %.1f ms\n",
           copy_member(*h, "E:\\DATA\\BIG.DAT", work + "/out1"), copy_member(*z, "E:\\DATA\\BIG.DAT", work + "/out2"),
           copy_member(*i, "E:\\DATA\\BIG.DAT", work + "/out3"));
    for (const char* out : {"/out1", "/out2", "/out3"})
      if (run_ms("cmp '" + work + "/DATA/BIG.DAT' '" + work + out + "'") < 0) printf("  the copy %s differs!\n", out);
  }
  {
    auto s = drive(work + "/data.7z", work);
    list_once(*s);
    const double first = copy_member(*s, "E:\\DATA\\ZLAST.TXT", work + "/out4");
    const double second = copy_member(*s, "E:\\DATA\\ZLAST.TXT", work + "/out5");
    printf("  solid 7z, last member: first read %.1f ms (unpacks once), second read %.1f ms; 7zz x %.1f ms\n", first,
           second, run_ms("cd '" + work + "' && 7zz e -y -o'" + work + "/x' data.7z DATA/ZLAST.TXT"));
  }
  fs::remove_all(work);
  return 0;
}
