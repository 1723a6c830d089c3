#include "host/window/child_screen.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "host/window/pc_tables.h"

namespace host::window {
namespace {

constexpr size_t kFeedPiece = 4096;

// VGA colour numbers and ANSI ones differ in the order of red and blue.
constexpr uint8_t kAnsiOfVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bit 3 means bright in both orders and passes through: ANSI 9, bright red, gives 4 | 8 = 12.
uint8_t vga_of_ansi(int ansi) { return uint8_t(kAnsiOfVga[ansi & 7] | (ansi & 8)); }  // the map is its own inverse

// The VGA colour nearest to an RGB one.
uint8_t nearest_vga(uint8_t r, uint8_t g, uint8_t b) {
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const uint32_t v = kVgaColours[i];
    int dr = r - int(v >> 16), dg = g - int((v >> 8) & 0xFF), db = b - int(v & 0xFF);
    int d = dr * dr + dg * dg + db * db;
    // Strictly less, so on a tie the lower colour number wins.
    if (d < best_d) best = i, best_d = d;
  }
  return uint8_t(best);
}

// The default test comes first, since a default colour may also carry an index or an RGB value.
// Indexes below 16 map by number, whatever the palette; the rest go through RGB to the nearest
// colour.
uint8_t colour(VTermScreen* screen, VTermColor c, uint8_t deflt) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return deflt;
  if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) return vga_of_ansi(c.indexed.idx);
  vterm_screen_convert_color_to_rgb(screen, &c);
  return nearest_vga(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// The code whose glyph shows cp, the faces and arrows of the control range
// included: on the PC screen every code is a glyph.
int glyph_code(char32_t cp) {
  // Built once and sorted by code point. Code 0 is left out; searching with code 0 as the second
  // half lands on the lowest code that shows cp.
  static const auto table = [] {
    std::array<std::pair<char32_t, uint8_t>, 255> t{};
    for (int c = 1; c < 256; ++c) t[size_t(c - 1)] = {cp437_glyph(uint8_t(c)), uint8_t(c)};
    std::sort(t.begin(), t.end());
    return t;
  }();
  auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{cp, 0});
  return it != table.end() && it->first == cp ? it->second : -1;
}

int on_settermprop(VTermProp prop, VTermValue* val, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<ChildScreen*>(user)->set_cursor_visible(val->boolean);
  return 1;
}

void on_output(const char* s, size_t n, void* user) { static_cast<ChildScreen*>(user)->append_input(s, n); }

// libvterm keeps the pointer, not a copy, so this must outlive each screen.
const VTermScreenCallbacks kCallbacks = [] {
  VTermScreenCallbacks c{};
  c.settermprop = on_settermprop;
  return c;
}();

struct NamedKey {
  SDL_Keycode sym;
  VTermKey key;
};

constexpr NamedKey kKeys[] = {
    {SDLK_RETURN, VTERM_KEY_ENTER},      {SDLK_KP_ENTER, VTERM_KEY_KP_ENTER}, {SDLK_TAB, VTERM_KEY_TAB},
    {SDLK_BACKSPACE, VTERM_KEY_BACKSPACE}, {SDLK_ESCAPE, VTERM_KEY_ESCAPE},   {SDLK_UP, VTERM_KEY_UP},
    {SDLK_DOWN, VTERM_KEY_DOWN},         {SDLK_LEFT, VTERM_KEY_LEFT},         {SDLK_RIGHT, VTERM_KEY_RIGHT},
    {SDLK_INSERT, VTERM_KEY_INS},        {SDLK_DELETE, VTERM_KEY_DEL},        {SDLK_HOME, VTERM_KEY_HOME},
    {SDLK_END, VTERM_KEY_END},           {SDLK_PAGEUP, VTERM_KEY_PAGEUP},     {SDLK_PAGEDOWN, VTERM_KEY_PAGEDOWN},
};

}  // namespace

ChildScreen::ChildScreen(const Frame& start) : cells_(size_t(kCols) * kRows * 2) {
  vt_ = vterm_new(kRows, kCols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, on_output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
  // The program's screen, written into the terminal as coloured text.
  std::string s;
  int rows = std::min(start.rows, int(kRows)), cols = std::min(start.cols, int(kCols));
  // -1 equals no attribute byte, so the first cell sends its colours.
  int last_attr = -1;
  for (int r = 0; r < rows && start.cells; ++r) {
    char pos[16];
    // Each row is addressed by itself: a full row of 80 needs no line feed, which could scroll the
    // screen.
    snprintf(pos, sizeof pos, "\x1b[%d;1H", r + 1);
    s += pos;
    for (int c = 0; c < cols; ++c) {
      const uint8_t* cell = start.cells + (size_t(r) * size_t(start.cols) + size_t(c)) * 2;
      if (cell[1] != last_attr) {
        last_attr = cell[1];
        // The blink bit is dropped. Attribute 0x1F, white on blue, gives 97 and 44.
        uint8_t fg = kAnsiOfVga[cell[1] & 7], bg = kAnsiOfVga[(cell[1] >> 4) & 7];
        char sgr[24];
        snprintf(sgr, sizeof sgr, "\x1b[0;%d;%dm", (cell[1] & 8 ? 90 : 30) + fg, 40 + bg);
        s += sgr;
      }
      char u[4];
      s.append(u, size_t(append_utf8(cell[0] ? cp437_glyph(cell[0]) : U' ', u)));
    }
  }
  char home[24];
  // Colours are reset for the child's own output; terminal positions count from 1, hence the + 1
  // after clamping.
  snprintf(home, sizeof home, "\x1b[0m\x1b[%d;%dH", std::clamp(start.cursor_row, 0, kRows - 1) + 1,
           std::clamp(start.cursor_col, 0, kCols - 1) + 1);
  s += home;
  feed(s.data(), s.size());
}

ChildScreen::~ChildScreen() { vterm_free(vt_); }

// libvterm's parser takes what it is given in one go, on the stack: a flood
// handed over whole would overflow it.
void ChildScreen::feed(const char* data, size_t n) {
  while (n > 0) {
    const size_t piece = std::min(n, kFeedPiece);
    vterm_input_write(vt_, data, piece);
    data += piece;
    n -= piece;
  }
}

void ChildScreen::key(SDL_Keycode sym, uint16_t sdl_mods) {
  int mod = VTERM_MOD_NONE;
  if (sdl_mods & KMOD_SHIFT) mod |= VTERM_MOD_SHIFT;
  if (sdl_mods & KMOD_CTRL) mod |= VTERM_MOD_CTRL;
  if (sdl_mods & KMOD_ALT) mod |= VTERM_MOD_ALT;
  for (const NamedKey& k : kKeys)
    if (k.sym == sym) return vterm_keyboard_key(vt_, k.key, VTermModifier(mod));
  // F5 gives 1 + 4 = 5.
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return vterm_keyboard_key(vt_, VTermKey(VTERM_KEY_FUNCTION(1 + sym - SDLK_F1)), VTermModifier(mod));
  // Text comes as text; a chord with Ctrl or Alt comes only as its key.
  if ((mod & (VTERM_MOD_CTRL | VTERM_MOD_ALT)) && sym >= 0x20 && sym < 0x7F)
    vterm_keyboard_unichar(vt_, uint32_t(sym), VTermModifier(mod & ~VTERM_MOD_SHIFT));
}

void ChildScreen::text(const char* utf8) {
  const std::string_view s(utf8);
  for (size_t i = 0; i < s.size();) {
    int32_t cp = next_code_point(s, i);
    // Malformed bytes give a negative value and are skipped.
    if (cp >= 0) vterm_keyboard_unichar(vt_, uint32_t(cp), VTERM_MOD_NONE);
  }
}

std::string ChildScreen::take_input() {
  std::string out;
  // The swap empties input_, so each byte is handed out once.
  out.swap(input_);
  return out;
}

const Frame& ChildScreen::frame() {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      uint8_t fg = colour(screen_, cell.fg, 7), bg = colour(screen_, cell.bg, 0);
      // Bold brightens before the swap: bold reversed default text becomes 0 on 15, stored as
      // 0x70.
      if (cell.attrs.bold && fg < 8) fg = uint8_t(fg | 8);
      if (cell.attrs.reverse) std::swap(fg, bg);
      int ch = cell.chars[0] ? glyph_code(cell.chars[0]) : ' ';
      uint8_t* out = cells_.data() + (size_t(r) * kCols + size_t(c)) * 2;
      out[0] = uint8_t(ch < 0 ? '?' : ch);
      // The background keeps three bits, because bit 7 would mean blink.
      out[1] = uint8_t((bg & 7) << 4 | fg);
    }
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  // The frame points into cells_, which the next call overwrites.
  frame_.cells = cells_.data();
  frame_.cols = kCols;
  frame_.rows = kRows;
  frame_.cursor_row = pos.row;
  frame_.cursor_col = pos.col;
  frame_.cursor_hidden = !cursor_visible_;
  frame_.cursor_start = 6;
  frame_.cursor_end = 7;
  frame_.mouse_col = frame_.mouse_row = -1;
  return frame_;
}

}  // namespace host::window
