// Console fonts read from PSF files through their Unicode tables.
#include "host/window/vga_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::window {
namespace {

// A PSF1 font of 256 glyphs of 2 rows, each glyph filled with its index;
// glyph 1 names U+263A, glyph 2 a combining sequence and then U+2022.
std::vector<uint8_t> psf1() {
  // The third byte is the PSF1 mode, in which 0x02 announces a Unicode table; the fourth is the
  // bytes per glyph, one for each of the 2 rows.
  std::vector<uint8_t> b = {0x36, 0x04, 0x02, 2};
  for (int g = 0; g < 256; ++g) b.insert(b.end(), {uint8_t(g), uint8_t(g)});
  auto u16 = [&](uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  for (int g = 0; g < 256; ++g) {
    if (g == 1) u16(0x263A);
    // 0xFFFE opens a sequence, so 'e' and U+0301 name glyph 2 together. Taking that 'e' alone
    // could draw U'e' away from glyph 0x65.
    if (g == 2) u16(0xFFFE), u16('e'), u16(0x301);
    if (g == 2) u16(0x2022);
    if (g >= 0x20 && g < 0x7F) u16(uint16_t(g));
    // Written even for a glyph without names: the table holds no indices, so an entry belongs to
    // its glyph by position alone.
    u16(0xFFFF);
  }
  return b;
}

// The same as PSF2, with UTF-8 in its table.
std::vector<uint8_t> psf2() {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
  // In order: magic, version, header size, flags (1 for a Unicode table), glyph count, bytes per
  // glyph, height, width. The width is thus the word at byte 28, which the malformed cases change.
  u32(0x864ab572), u32(0), u32(32), u32(1), u32(256), u32(2), u32(2), u32(8);
  for (int g = 0; g < 256; ++g) b.insert(b.end(), {uint8_t(g), uint8_t(g)});
  for (int g = 0; g < 256; ++g) {
    if (g == 1) b.insert(b.end(), {0xE2, 0x98, 0xBA});
    if (g >= 0x20 && g < 0x7F) b.push_back(uint8_t(g));
    b.push_back(0xFF);
  }
  return b;
}

TEST(VgaFontTest, GlyphsAreFoundThroughTheUnicodeTable) {
  for (const std::vector<uint8_t>& bytes : {psf1(), psf2()}) {
    PsfFont font;
    std::string error;
    ASSERT_TRUE(parse_psf(bytes, font, error)) << error;
    EXPECT_EQ(font.height, 2);
    EXPECT_EQ(font.glyph_for(U'A'), 'A');
    EXPECT_EQ(font.glyph_for(U'\u263A'), 1);
    EXPECT_EQ(font.glyph_for(U'e'), 'e') << "a sequence names no code point";
    EXPECT_EQ(font.glyph_for(U'\u2588'), -1);
    // The glyphs go from file order to code page order by way of their Unicode names. Code 0xDB is
    // U+2588, which neither font names, so it has to be marked absent.
    VgaFont cp = cp437_font(font);
    EXPECT_TRUE(cp.present[1]);  // ☺ is code 1
    EXPECT_EQ(cp.rows[1][0], 1);
    EXPECT_EQ(cp.rows['A'][1], 'A');
    EXPECT_FALSE(cp.present[0xDB]);
  }
}

TEST(VgaFontTest, MalformedFontsAreRefused) {
  // Works on its own copy. The cases below keep 100 bytes of a file with 4 + 512 before its table,
  // and 20 of a 32-byte header.
  auto cut = [](std::vector<uint8_t> b, size_t n) { b.resize(n); return b; };
  std::vector<uint8_t> no_table = psf1();
  no_table[2] = 0;
  std::vector<uint8_t> wide = psf2();
  wide[28] = 9;
  std::vector<uint8_t> bad_utf8 = psf2();
  bad_utf8[32 + 512 + 2] = 0x80;  // where glyph 1's entry starts: a stray continuation byte
  bad_utf8[32 + 512 + 0] = 0xFF;
  bad_utf8[32 + 512 + 1] = 0xC3;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a font", {'h', 'e', 'l', 'l', 'o'}},
      {"no Unicode table", no_table},
      {"not 8 wide", wide},
      {"glyphs cut short", cut(psf1(), 100)},
      {"header cut short", cut(psf2(), 20)},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that a message left by an earlier one cannot pass for this one's.
    PsfFont font;
    std::string error;
    EXPECT_FALSE(parse_psf(c.bytes, font, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(VgaFontTest, AMissingFontFileIsAnErrorThatNamesIt) {
  VgaFonts fonts;
  std::string error;
  EXPECT_FALSE(load_vga_fonts("/nonexistent-fonts", fonts, error));
  EXPECT_NE(error.find("/nonexistent-fonts/default8x16.psf.gz"), std::string::npos) << error;
}

}  // namespace
}  // namespace host::window
