#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host::window {

// A console font as a PSF file holds it: glyphs of 8 pixels a row (a byte
// each, the high bit left) and the Unicode code points each glyph shows.
struct PsfFont {
  int height = 0;
  std::vector<uint8_t> glyphs;  // glyph_count * height bytes
  std::vector<std::pair<char32_t, int>> unicode;  // code point -> glyph, sorted by code point
  int glyph_for(char32_t cp) const;  // -1 when the font has none
};

// Parses PSF1 or PSF2 bytes; false (and an error text) on a malformed font,
// one that is not 8 pixels wide, or one without a Unicode table.
bool parse_psf(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error);

// The 256 glyphs of code page 437 at one cell height.
struct VgaFont {
  int height = 0;
  std::array<std::array<uint8_t, 16>, 256> rows{};
  std::array<bool, 256> present{};
};

// The code page's glyphs found through the font's Unicode table.
VgaFont cp437_font(const PsfFont& font);

// The two fonts of the text modes: 8 x 16 and 8 x 8.
struct VgaFonts {
  VgaFont tall;   // 25 lines
  VgaFont short_; // 50 lines
};

// Debian's console fonts, read now: default8x16 and Uni2-VGA8 under dir
// (/usr/share/consolefonts). A code the 8 x 8 font lacks is drawn from the
// 8 x 16 glyph, every other row. False with an error text when a font
// cannot be read.
bool load_vga_fonts(const std::string& dir, VgaFonts& fonts, std::string& error);

// Halves a 16-row glyph to 8 rows.
std::array<uint8_t, 16> halve_glyph(const std::array<uint8_t, 16>& tall);

}  // namespace host::window
