// PSF console fonts, as the Linux console's own files keep them.
#include "host/window/vga_font.h"

#include <zlib.h>

#include <algorithm>

#include "host/window/pc_tables.h"

namespace host::window {
namespace {

// The top byte is widened to unsigned before its shift, because a promoted int would overflow from
// 0x80 up. The caller must have checked that four bytes are there.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// A UTF-8 sequence of a PSF2 table; -1 on a malformed one.
int32_t next_utf8(const uint8_t*& p, const uint8_t* end) {
  size_t i = 0;
  int32_t cp = next_code_point(std::string_view(reinterpret_cast<const char*>(p), size_t(end - p)), i);
  p += i;
  return cp;
}

bool read_gzip(const std::string& path, std::vector<uint8_t>& out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8_t buf[8192];
  int n;
  // Console fonts are a few KB; anything far larger is not one.
  while ((n = gzread(f, buf, sizeof buf)) > 0 && out.size() < (1u << 22)) out.insert(out.end(), buf, buf + n);
  // Zero means the end of the data was reached. A read error leaves n negative and the size cap
  // leaves it positive, so both count as failure.
  bool ok = n == 0;
  gzclose(f);
  return ok;
}

}  // namespace

// A binary search, which relies on parse_psf() having sorted the table. lower_bound may land on
// the next higher code point, hence the test for equality.
int PsfFont::glyph_for(char32_t cp) const {
  auto it = std::lower_bound(unicode.begin(), unicode.end(), cp,
                             [](const std::pair<char32_t, int>& e, char32_t c) { return e.first < c; });
  return it != unicode.end() && it->first == cp ? it->second : -1;
}

// Both header formats are reduced to count, header and charsize, so the size checks and the glyph
// copy are shared and only the Unicode table is read by version. On failure font may be left
// partly filled.
bool parse_psf(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error) {
  font = PsfFont{};
  const uint8_t* data = bytes.data();
  const uint8_t* end = data + bytes.size();
  size_t count = 0, header = 0, charsize = 0;
  bool psf2 = false;
  if (bytes.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    count = (data[2] & 1) ? 512 : 256;
    charsize = data[3];
    font.height = data[3];
    header = 4;
    if (!(data[2] & 2)) return error = "no Unicode table", false;
  } else if (bytes.size() >= 32 && le32(data) == 0x864ab572) {
    psf2 = true;
    header = le32(data + 8);
    uint32_t flags = le32(data + 12);
    count = le32(data + 16);
    charsize = le32(data + 20);
    font.height = int(le32(data + 24));
    if (le32(data + 28) != 8) return error = "not 8 pixels wide", false;
    if (!(flags & 1)) return error = "no Unicode table", false;
    if (header < 32 || header > bytes.size()) return error = "bad header", false;
  } else {
    return error = "not a PSF font", false;
  }
  // With 8 pixels a row a glyph takes one byte per row, so charsize has to equal the height. A
  // huge PSF2 height that turns negative as an int is refused here as well.
  if (font.height <= 0 || font.height > 32 || charsize != size_t(font.height) || count == 0 || count > 4096)
    return error = "unusable glyph size", false;
  // Both branches leave header no larger than the file, so this unsigned subtraction cannot wrap.
  // For example, 256 glyphs of 16 rows need 4096 bytes after the header.
  if (bytes.size() - header < count * charsize) return error = "truncated glyphs", false;
  font.glyphs.assign(data + header, data + header + count * charsize);
  const uint8_t* p = data + header + count * charsize;
  // The table carries no glyph numbers: its entries follow glyph order, each closed by a
  // terminator, and g counts them. A table that ends early leaves the remaining glyphs without
  // code points instead of failing.
  for (size_t g = 0; g < count && p < end; ++g) {
    bool sequence = false;  // a combining sequence names no single code point
    for (;;) {
      if (psf2) {
        if (p >= end) break;
        // The bytes 0xFF and 0xFE never occur in UTF-8, so they are tested as markers before
        // decoding.
        if (*p == 0xFF) { ++p; break; }
        if (*p == 0xFE) { ++p; sequence = true; continue; }
        int32_t cp = next_utf8(p, end);
        if (cp < 0) return error = "bad Unicode table", false;
        if (!sequence) font.unicode.emplace_back(char32_t(cp), int(g));
      } else {
        if (end - p < 2) break;
        uint16_t v = uint16_t(p[0] | p[1] << 8);
        p += 2;
        if (v == 0xFFFF) break;
        // The flag stays set until the next glyph, so everything after the first sequence marker
        // in this entry is skipped.
        if (v == 0xFFFE) { sequence = true; continue; }
        if (!sequence) font.unicode.emplace_back(v, int(g));
      }
    }
  }
  // The first glyph named for a code point wins.
  std::stable_sort(font.unicode.begin(), font.unicode.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // unique keeps the first of equal entries, and the stable sort left those in glyph order: if
  // glyphs 3 and 200 both list U+0041, glyph 3 stays.
  font.unicode.erase(std::unique(font.unicode.begin(), font.unicode.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     font.unicode.end());
  return true;
}

VgaFont cp437_font(const PsfFont& font) {
  VgaFont out;
  out.height = font.height;
  for (int code = 0; code < 256; ++code) {
    int g = font.glyph_for(cp437_glyph(uint8_t(code)));
    if (g < 0 && code == 0) g = font.glyph_for(U' ');  // NUL shows as a blank
    // A row array holds 16 bytes, so a taller font is not copied at all. Codes skipped here keep
    // zeroed rows and present false, which load_vga_fonts() relies on to find the gaps.
    if (g < 0 || font.height > 16) continue;
    std::copy_n(font.glyphs.begin() + ptrdiff_t(g) * font.height, font.height, out.rows[code].begin());
    out.present[code] = true;
  }
  return out;
}

std::array<uint8_t, 16> halve_glyph(const std::array<uint8_t, 16>& tall) {
  std::array<uint8_t, 16> out{};
  // Keeps the odd rows 1, 3 and so on up to 15, so the last output row comes from the last row of
  // the tall glyph.
  for (int r = 0; r < 8; ++r) out[r] = tall[2 * r + 1];
  return out;
}

bool load_vga_fonts(const std::string& dir, VgaFonts& fonts, std::string& error) {
  struct Source {
    const char* file;
    int height;
    VgaFont* into;
  };
  const Source sources[] = {{"default8x16.psf.gz", 16, &fonts.tall}, {"Uni2-VGA8.psf.gz", 8, &fonts.short_}};
  for (const Source& s : sources) {
    std::string path = dir + "/" + s.file;
    std::vector<uint8_t> bytes;
    PsfFont psf;
    if (!read_gzip(path, bytes)) return error = "cannot read " + path, false;
    if (!parse_psf(bytes, psf, error)) return error = path + ": " + error, false;
    // The file's own height is checked because the screen picks a font by cell height and reads
    // that many rows of each glyph.
    if (psf.height != s.height) return error = path + ": not " + std::to_string(s.height) + " rows high", false;
    *s.into = cp437_font(psf);
  }
  // Runs only once both fonts are loaded, since it fills gaps in the short one from the tall one.
  // A code missing from both stays blank.
  for (int code = 0; code < 256; ++code) {
    if (fonts.short_.present[code] || !fonts.tall.present[code]) continue;
    fonts.short_.rows[code] = halve_glyph(fonts.tall.rows[code]);
    fonts.short_.present[code] = true;
  }
  return true;
}

}  // namespace host::window
