/*
 * Turns the 80 x 25 screen of a test machine into plain text and compares it with a stored
 * picture. The stored file is compared as a whole first; only on a mismatch are both pictures
 * walked line by line to name the first difference. An environment variable makes the run store
 * the picture instead of checking it.
 */
#include "golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kob::test {
namespace {

// The glyphs the program's screens use beyond ASCII.
const std::map<int, const char*> kGlyphs = {
    {24, "↑"}, {25, "↓"}, {26, "→"}, {27, "←"}, {179, "│"}, {191, "┐"}, {192, "└"},
    {196, "─"}, {217, "┘"}, {218, "┌"}, {0, "·"},
};

const char* const kColorNames[16] = {"black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey",
                                     "dark grey", "light blue", "light green", "light cyan", "light red",
                                     "light magenta", "yellow", "white"};

// A byte without an entry fails the test but still yields one character, so the columns stay
// aligned and the picture gets finished.
std::string glyph(u8 c) {
  if (c >= 32 && c < 127) return std::string(1, char(c));
  auto it = kGlyphs.find(c);
  if (it != kGlyphs.end()) return it->second;
  ADD_FAILURE() << "no glyph in the picture for byte " << int(c);
  return "?";
}

std::filesystem::path golden_path(const std::string& name) {
  return std::filesystem::path(__FILE__).parent_path() / "golden" / (name + ".txt");
}

}  // namespace

std::string screen_picture(const TestMachine& m) {
  std::ostringstream out;
  out << "text\n";
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) out << glyph(m.ch(c, r));
    out << "\n";
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::map<int, char> letter;
  std::ostringstream attrs;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      int a = m.attr(c, r);
      auto it = letter.find(a);
      // Letters are given out in order of first appearance, so the top left cell is always "a" and
      // a letter has no fixed colour across pictures.
      if (it == letter.end()) it = letter.emplace(a, kLetters[letter.size() % 52]).first;
      attrs << it->second;
    }
    attrs << "\n";
  }
  out << "attributes\n" << attrs.str() << "legend\n";
  // Turned round so that the legend runs in letter order; the first map is sorted by attribute
  // value.
  std::map<char, int> by_letter;
  for (auto [a, l] : letter) by_letter[l] = a;
  for (auto [l, a] : by_letter) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", a);
    // Bits 0-3 are the foreground, 4-6 the background, 7 blinking: 1C reads "light red on blue".
    out << l << " " << hex << " " << kColorNames[a & 15] << " on " << kColorNames[(a >> 4) & 7]
        << ((a & 0x80) ? ", blinking" : "") << "\n";
  }
  return out.str();
}

void expect_golden_screen(const TestMachine& m, const std::string& name) {
  std::string actual = screen_picture(m);
  std::filesystem::path path = golden_path(name);
  const char* update = std::getenv("KOB_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // A failed assertion leaves only this function; the calling test goes on.
  ASSERT_TRUE(in) << "no golden screen " << path << "; the screen was:\n" << actual;
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() == actual) return;
  // Name the first cell that differs, then show both pictures.
  std::istringstream e(expected.str()), a(actual);
  std::string el, al;
  int line = 0;
  while (std::getline(e, el) && std::getline(a, al) && el == al) ++line;
  ADD_FAILURE() << "screen differs from " << path << " at line " << line + 1 << " of the picture\nexpected: "
                << el << "\nactual:   " << al << "\nwhole screen now:\n"
                << actual;
}

}  // namespace kob::test
