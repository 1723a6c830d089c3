// SDL's keys as a PC keyboard gives them to the BIOS.
#include "host/window/keyboard.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "host/sdl/sdl_library.h"
#include "window_fixture.h"

#include <cstring>

namespace host::window {
namespace {

using Events = std::vector<InputEvent>;

struct Pair {
  uint8_t ch, scan;
  bool operator==(const Pair&) const = default;
};

std::vector<Pair> keys_of(const Events& events) {
  std::vector<Pair> out;
  for (const InputEvent& e : events)
    if (e.kind == InputEvent::Kind::Key) out.push_back({e.ch, e.scan});
  return out;
}

// Presses the held modifiers, then the key; the text the layout sends with it.
Events press(std::initializer_list<SDL_Keycode> held, SDL_Keycode key, const char* text = nullptr) {
  Keyboard kb;
  Events out;
  for (SDL_Keycode m : held) kb.key(m, true, false, out);
  out.clear();
  kb.key(key, true, false, out);
  if (text) kb.text(text, out);
  kb.flush(out);
  return out;
}

TEST(KeyboardTest, KeysAreTheBiosPairsOfThePc) {
  struct Case {
    std::initializer_list<SDL_Keycode> held;
    SDL_Keycode key;
    const char* text;
    std::vector<Pair> want;
  } cases[] = {
      {{}, SDLK_a, "a", {{'a', 0x1E}}},
      {{SDLK_LSHIFT}, SDLK_a, "A", {{'A', 0x1E}}},
      {{}, SDLK_F10, nullptr, {{0, 0x44}}},
      {{SDLK_RSHIFT}, SDLK_F1, nullptr, {{0, 0x54}}},
      {{SDLK_RCTRL}, SDLK_F5, nullptr, {{0, 0x62}}},
      {{SDLK_LALT}, SDLK_F3, nullptr, {{0, 0x6A}}},
      {{}, SDLK_RETURN, nullptr, {{0x0D, 0x1C}}},
      {{}, SDLK_KP_ENTER, nullptr, {{0x0D, 0x1C}}},
      {{}, SDLK_ESCAPE, nullptr, {{0x1B, 0x01}}},
      {{SDLK_LSHIFT}, SDLK_TAB, nullptr, {{0, 0x0F}}},
      {{}, SDLK_UP, nullptr, {{0, 0x48}}},
      {{SDLK_LCTRL}, SDLK_PAGEDOWN, nullptr, {{0, 0x76}}},
      // Num Lock off: the keypad's digits move.
      {{}, SDLK_KP_8, nullptr, {{0, 0x48}}},
      // With Ctrl or Alt the key's own code; the layout's text is not typed again.
      {{SDLK_LCTRL}, SDLK_c, nullptr, {{0x03, 0x2E}}},
      {{SDLK_RALT}, SDLK_x, "x", {{0, 0x2D}}},
      {{SDLK_RALT}, SDLK_x, nullptr, {{0, 0x2D}}},
      // Right Alt as AltGr: the layout's character, not a chord.
      {{SDLK_RALT}, SDLK_q, "@", {{'@', 0x03}}},
      {{SDLK_LALT}, SDLK_q, "@", {{0, 0x10}}},
      {{SDLK_LALT}, SDLK_1, "1", {{0, 0x78}}},
      // Text from an input method, in code page 437 where it has the character.
      {{}, SDLK_UNKNOWN, "\xc3\xa9", {{0x82, 0}}},
      {{}, SDLK_UNKNOWN, "\xe2\x82\xac", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_of(press(c.held, c.key, c.text)), c.want) << c.key;
}

TEST(KeyboardTest, TextThePageLacksIsRefusedNotDropped) {
  Events out = press({}, SDLK_UNKNOWN, "\xc3\xa9\xe2\x82\xac");  // é€
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, InputEvent::Kind::Key);
  EXPECT_EQ(out[0].ch, 0x82);
  EXPECT_EQ(out[1].kind, InputEvent::Kind::Refused);
}

TEST(KeyboardTest, ModifiersAreTheShiftStateOfTheKeysReallyHeld) {
  Keyboard kb;
  Events out;
  kb.key(SDLK_RSHIFT, true, false, out);
  EXPECT_EQ(kb.held(), kRightShift);
  kb.key(SDLK_LSHIFT, true, false, out);
  kb.key(SDLK_RSHIFT, false, false, out);
  EXPECT_EQ(kb.held(), kLeftShift);
  kb.key(SDLK_LSHIFT, false, false, out);
  // Ctrl is held while either Ctrl key is.
  kb.key(SDLK_LCTRL, true, false, out);
  kb.key(SDLK_RCTRL, true, false, out);
  kb.key(SDLK_LCTRL, false, false, out);
  EXPECT_EQ(kb.held(), kCtrl);
  kb.key(SDLK_RCTRL, false, false, out);
  EXPECT_EQ(kb.held(), 0);
  // One event a bit: the program sees each change.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].set, kRightShift);
  EXPECT_EQ(out[1].set, kLeftShift);
  EXPECT_EQ(out[2].clear, kRightShift);
  EXPECT_EQ(out[3].clear, kLeftShift);
  EXPECT_EQ(out[4].set, kCtrl);
  EXPECT_EQ(out[5].clear, kCtrl);
}

TEST(KeyboardTest, LockKeysToggleOnPressAndFollowTheHostsState) {
  Keyboard kb;
  Events out;
  kb.key(SDLK_CAPSLOCK, true, false, out);
  kb.key(SDLK_CAPSLOCK, true, true, out);  // held: no further toggle
  kb.key(SDLK_CAPSLOCK, false, false, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].toggle, kCapsLock);
  out.clear();
  // The focus comes back with Caps off and Num on: both flip.
  kb.sync_locks(false, true, false, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].toggle | out[1].toggle, kCapsLock | kNumLock);
  out.clear();
  kb.key(SDLK_KP_8, true, false, out);
  EXPECT_TRUE(out.empty()) << "with Num Lock on the keypad types text";
  // Insert flips the BIOS's own Insert bit.
  kb.key(SDLK_INSERT, true, false, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].toggle, kInsert);
}

TEST(KeyboardTest, LeavingTheWindowLetsGoOfTheHeldKeys) {
  Keyboard kb;
  Events out;
  kb.key(SDLK_LALT, true, false, out);
  kb.key(SDLK_LSHIFT, true, false, out);
  out.clear();
  kb.release_all(out);
  EXPECT_EQ(kb.held(), 0);
  EXPECT_EQ(out.size(), 2u);
}

}  // namespace
}  // namespace host::window

namespace host::window::test {
namespace {

// SDL's own events through the window: keys, text and the pointer in cells.
TEST_F(WindowTest, KeysTextAndThePointerComeAsTheDriversEvents) {
  Cells cells;
  window.present(cells.frame());
  const sdl::Library* sdl = sdl::library();
  ASSERT_TRUE(sdl);
  auto push = [&](SDL_Event e) { sdl->SDL_PushEvent(&e); };
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F3;
  push(e);
  e = SDL_Event{};
  e.type = SDL_TEXTINPUT;
  strcpy(e.text.text, "z");
  push(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 8 * 33 + 3, e.motion.y = 16 * 7 + 15;
  push(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 639, e.button.y = 399;
  push(e);
  std::vector<InputEvent> got = pump();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].scan, 0x3D);
  EXPECT_EQ(got[1].ch, 'z');
  EXPECT_EQ(got[2].kind, InputEvent::Kind::Mouse);
  EXPECT_EQ(got[2].col, 33);
  EXPECT_EQ(got[2].row, 7);
  EXPECT_EQ(got[2].button, -1);
  EXPECT_EQ(got[3].col, 79);
  EXPECT_EQ(got[3].row, 24);
  EXPECT_EQ(got[3].button, 1);
  EXPECT_TRUE(got[3].pressed);
}

}  // namespace
}  // namespace host::window::test
