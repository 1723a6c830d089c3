/*
 * Turns the numbers in terminal key sequences into PC keys or characters. Numbers before a tilde
 * go through a switch, while kitty's codes are searched in one sorted constant table behind two
 * lookups. The input parser asks for a key first and for a character only when that gives None.
 */
#include "host/terminal/keys.h"

#include <algorithm>
#include <iterator>

namespace host::terminal {
namespace {

// An entry sets either key or ch and leaves the other at None or 0, so exactly one of the two
// lookups answers for a listed code.
struct KittyKey {
  int code;
  Key key;
  uint8_t ch;
};

// Sorted by code.
constexpr KittyKey kKitty[] = {
    {9, Key::Tab, 0},          {13, Key::Enter, 0},       {27, Key::Esc, 0},
    {127, Key::Backspace, 0},  {57399, Key::None, '0'},   {57400, Key::None, '1'},
    {57401, Key::None, '2'},   {57402, Key::None, '3'},   {57403, Key::None, '4'},
    {57404, Key::None, '5'},   {57405, Key::None, '6'},   {57406, Key::None, '7'},
    {57407, Key::None, '8'},   {57408, Key::None, '9'},   {57409, Key::None, '.'},
    {57410, Key::None, '/'},   {57411, Key::None, '*'},   {57412, Key::None, '-'},
    {57413, Key::None, '+'},   {57414, Key::Enter, 0},    {57415, Key::None, '='},
    {57417, Key::Left, 0},     {57418, Key::Right, 0},    {57419, Key::Up, 0},
    {57420, Key::Down, 0},     {57421, Key::PgUp, 0},     {57422, Key::PgDn, 0},
    {57423, Key::Home, 0},     {57424, Key::End, 0},      {57425, Key::Insert, 0},
    {57426, Key::Delete, 0},   {57427, Key::KeypadCenter, 0},
};

// lower_bound stops at the first code not below the one sought, so equality must still be checked:
// 57416 lands on 57417 and gives nullptr.
const KittyKey* find_kitty(int code) {
  auto it = std::lower_bound(std::begin(kKitty), std::end(kKitty), code,
                             [](const KittyKey& k, int c) { return k.code < c; });
  return (it != std::end(kKitty) && it->code == code) ? it : nullptr;
}

}  // namespace

Key tilde_key(int n) {
  switch (n) {
    case 1: case 7: return Key::Home;
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4: case 8: return Key::End;
    case 5: return Key::PgUp;
    case 6: return Key::PgDn;
    case 11: return Key::F1;
    case 12: return Key::F2;
    case 13: return Key::F3;
    case 14: return Key::F4;
    case 15: return Key::F5;
    case 17: return Key::F6;
    case 18: return Key::F7;
    case 19: return Key::F8;
    case 20: return Key::F9;
    case 21: return Key::F10;
    case 23: return Key::F11;
    case 24: return Key::F12;
    // Numbers 25 to 34 must end here, because editing_key tries its shifted function keys only
    // after None.
    default: return Key::None;
  }
}

// None also comes back for a listed code that types a character, such as 57399.
Key kitty_functional_key(int code) {
  const KittyKey* k = find_kitty(code);
  return k ? k->key : Key::None;
}

uint8_t kitty_keypad_char(int code) {
  const KittyKey* k = find_kitty(code);
  return k ? k->ch : 0;
}

bool kitty_table_sorted() {
  return std::is_sorted(std::begin(kKitty), std::end(kKitty),
                        [](const KittyKey& a, const KittyKey& b) { return a.code < b.code; });
}

}  // namespace host::terminal
