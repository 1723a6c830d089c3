/*
 * Builds FAT disk images by running mkfs.fat and the mtools commands through the shell, and parses
 * what mdir, mattrib and fsck.fat print back into values a test can compare. Steps that build an
 * image go through must, which throws when a command fails; the reading functions work on whatever
 * text they get. make_image comes first and returns the mtools image argument, which for a hard
 * disk carries the partition's byte offset, and the functions that fill, list and check an image
 * take that string instead of the plain path.
 */
#include "fat_images.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <regex>
#include <sstream>
#include <stdexcept>

namespace host::dosfs::fat::testing {

// If popen fails, the Run comes back as constructed, with status -1 and no output. Standard error
// is merged into out, so a tool's complaint ends up in the text that must throws.
Run sh(const std::string& command) {
  Run r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose gives a wait status, not an exit code. A shell killed by a signal has no exit code and
  // becomes -1, which no real one can equal.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Inside single quotes the shell takes every character literally but the quote itself, so each
// quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

ScratchDir::ScratchDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/kob-fat-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}
ScratchDir::~ScratchDir() { sh("rm -rf " + shell_quoted(path_)); }

const char* kind_name(ImageKind kind) {
  switch (kind) {
    case ImageKind::Floppy1440: return "Floppy1440";
    case ImageKind::Floppy360: return "Floppy360";
    case ImageKind::HardDisk: return "HardDisk";
  }
  return "?";
}

namespace {

void must(const std::string& command) {
  Run r = sh(command);
  if (r.status != 0) throw std::runtime_error(command + ": " + r.out);
}

}  // namespace

// The file must exist already, and total_sectors must be above 63, since the unsigned count would
// wrap otherwise.
void write_mbr(const std::string& path, uint32_t total_sectors, uint8_t type) {
  unsigned char mbr[512] = {};
  unsigned char* e = mbr + 446;
  e[0] = 0x80;
  e[4] = type;
  uint32_t start = 63, count = total_sectors - 63;
  // Both numbers are stored low byte first, whatever the host's byte order: 63 becomes 3F 00 00
  // 00.
  for (int i = 0; i < 4; ++i) {
    e[8 + i] = uint8_t(start >> (8 * i));
    e[12 + i] = uint8_t(count >> (8 * i));
  }
  // CHS fields as of a 16-head, 63-sector geometry, unchecked by the readers here.
  e[1] = 1;
  e[2] = 1;
  e[3] = 0;
  e[5] = 0xFE;
  e[6] = 0xFF;
  e[7] = 0xFF;
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
  // "r+b" overwrites the first 512 bytes and keeps the rest; "wb" would cut the image down to the
  // MBR alone.
  FILE* f = fopen(path.c_str(), "r+b");
  if (!f) throw std::runtime_error("open " + path);
  fwrite(mbr, 1, sizeof mbr, f);
  fclose(f);
}

std::string make_image(ImageKind kind, const std::string& path) {
  std::string q = shell_quoted(path);
  switch (kind) {
    case ImageKind::Floppy1440:
      must("mkfs.fat -C -n TESTDISK " + q + " 1440");
      return path;
    case ImageKind::Floppy360:
      must("mkfs.fat -C -n TESTDISK " + q + " 360");
      return path;
    case ImageKind::HardDisk: {
      const uint32_t sectors = 16 * 1024 * 2;  // 16 MB: FAT16
      must("truncate -s " + std::to_string(uint64_t(sectors) * 512) + " " + q);
      write_mbr(path, sectors, 0x06);
      // mkfs.fat takes its size in 1 KB blocks: (32768 - 63) / 2 = 16352, the odd last sector
      // staying outside the file system. mtools wants the same start in bytes, hence 63 * 512 =
      // 32256 after the "@@".
      must("mkfs.fat -F 16 -n TESTDISK --offset 63 -h 63 " + q + " " + std::to_string((sectors - 63) / 2));
      return path + "@@" + std::to_string(63 * 512);
    }
  }
  return path;
}

void fill_sample(const std::string& mimage, const std::string& scratch) {
  std::string i = "MTOOLS_SKIP_CHECK=1 mcopy -i " + shell_quoted(mimage) + " ";
  std::string small = shell_quoted(scratch + "/small.txt");
  std::string big = shell_quoted(scratch + "/big.bin");
  // printf itself turns the escapes into CR and LF, which makes 13 bytes. Random content lets a
  // swapped or misplaced cluster show when the big file is compared.
  must("printf 'hello, disk\\r\\n' > " + small + " && head -c 20000 /dev/urandom > " + big);
  must(i + small + " '::Long File Name.txt'");
  must(i + big + " ::DATA.BIN");
  must(i + small + " ::HIDDEN.TXT");
  must(i + small + " ::SYSTEM.SYS");
  must(i + small + " ::READONLY.TXT");
  must("MTOOLS_SKIP_CHECK=1 mmd -i " + shell_quoted(mimage) + " ::GAMES");
  must(i + big + " ::GAMES/DOOM.EXE");
  std::string a = "MTOOLS_SKIP_CHECK=1 mattrib -i " + shell_quoted(mimage) + " ";
  must(a + "+h ::HIDDEN.TXT");
  must(a + "+s ::SYSTEM.SYS");
  must(a + "+r -a ::READONLY.TXT");
}

// Joins two tools' output: mdir supplies names, sizes and stamps, then mattrib supplies the
// attribute letters, matched by name. An entry mattrib does not show keeps empty attrs.
std::map<std::string, ToolEntry> tool_listing(const std::string& mimage, const std::string& dir) {
  std::map<std::string, ToolEntry> out;
  Run d = sh("MTOOLS_SKIP_CHECK=1 mdir -a -i " + shell_quoted(mimage) + " " + shell_quoted(dir));
  static const std::regex line(R"(^(.{8}) (.{3}) +(<DIR>|\d+) +(\d{4}-\d\d-\d\d) +(\d+:\d\d) ?(.*)$)");
  std::istringstream in(d.out);
  std::string text;
  while (std::getline(in, text)) {
    std::smatch m;
    // Headings, blank lines and totals do not fit the pattern and are passed over here.
    if (!std::regex_match(text, m, line)) continue;
    auto trim = [](std::string s) {
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    };
    std::string base = trim(m[1]), ext = trim(m[2]);
    ToolEntry e;
    e.dir = m[3] == "<DIR>";
    e.size = e.dir ? 0 : uint32_t(std::stoul(m[3]));
    std::string t = m[5];
    // "9:05" becomes "09:05", so that stamps compare as plain strings.
    if (t.size() == 4) t = "0" + t;
    e.stamp = std::string(m[4]) + " " + t;
    e.long_name = trim(m[6]);
    out[ext.empty() ? base : base + "." + ext] = e;
  }
  // mattrib names entries by their long names where they have them.
  Run a = sh("MTOOLS_SKIP_CHECK=1 mattrib -i " + shell_quoted(mimage) + " " + shell_quoted(dir == "::/" ? "::/*" : dir + "/*"));
  std::istringstream ain(a.out);
  while (std::getline(ain, text)) {
    size_t at = text.find("::");
    if (at == std::string::npos) continue;
    std::string letters;
    for (char c : text.substr(0, at))
      if (c != ' ') letters += c;
    std::string name = text.substr(text.rfind('/') + 1);
    for (auto& [short_name, e] : out) {
      if (short_name == name || e.long_name == name) e.attrs = letters;
    }
  }
  return out;
}

void PrintTo(const ToolEntry& e, std::ostream* os) {
  *os << (e.dir ? "<DIR>" : std::to_string(e.size)) << " " << e.stamp << " [" << e.attrs << "] " << e.long_name;
}

// mdir prints the number in groups parted by spaces, so these are dropped before conversion. If
// the line is not found, the largest 64-bit value comes back, which no image's free space matches.
uint64_t tool_free_bytes(const std::string& mimage) {
  Run d = sh("MTOOLS_SKIP_CHECK=1 mdir -i " + shell_quoted(mimage) + " ::/");
  static const std::regex free_line(R"(([\d ]+) bytes free)");
  std::smatch m;
  if (!std::regex_search(d.out, m, free_line)) return ~uint64_t(0);
  std::string digits;
  for (char c : std::string(m[1]))
    if (c != ' ') digits += c;
  return std::stoull(digits);
}

bool fsck_clean(const std::string& image_file, std::string* report) {
  std::string target = image_file;
  // fsck.fat reads a partition through a loop-free offset: cut it out first.
  size_t at = image_file.find("@@");
  if (at != std::string::npos) {
    target = image_file.substr(0, at) + ".part";
    // dd counts in sectors of 512 bytes, so the offset 32256 becomes skip=63. The copy is cut anew
    // at each call and so shows the image as it is now.
    sh("dd if=" + shell_quoted(image_file.substr(0, at)) + " of=" + shell_quoted(target) + " bs=512 skip=" +
       std::to_string(std::stoull(image_file.substr(at + 2)) / 512) + " status=none");
  }
  Run r = sh("fsck.fat -n " + shell_quoted(target));
  if (report) *report = r.out;
  return r.status == 0;
}

}  // namespace host::dosfs::fat::testing
