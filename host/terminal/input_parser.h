#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/input.h"
#include "host/pc_keyboard/modifier_state.h"
#include "host/terminal/keys.h"

namespace host::terminal {

struct SequenceParams;

// Terminal bytes to the PC's input events. Pure: bytes and elapsed time in,
// events out; no clock, no file descriptor.
class InputParser {
 public:
  using Events = std::vector<InputEvent>;

  // Bytes read from the terminal; complete sequences become events at once.
  void feed(std::string_view bytes, Events& out);
  // Time passed with no new bytes: a lone Esc, or a sequence that never
  // ended, is decided once it has waited long enough.
  void elapse(int ms, Events& out);
  // Milliseconds until elapse() would decide what is pending; -1 if nothing is.
  int timeout_ms() const;

  // The kitty keyboard protocol is active: Esc comes as a sequence and
  // modifier fields resynchronise the held modifiers.
  void set_kitty(bool on) { kitty_ = on; }
  bool kitty() const { return kitty_; }
  // Stand-in chords for the bare modifiers (terminals without modifier events).
  void set_stand_ins(bool on) { stand_ins_ = on; }
  // rxvt numbers its Shift+F keys and modified editing keys its own way.
  void set_rxvt(bool on) { rxvt_ = on; }
  // Modifiers known from elsewhere (the Linux console's shift state) for
  // sequences that carry none.
  void set_legacy_mods(uint8_t mods) { legacy_mods_ = mods; }

  // Replies to the start-up queries, as they came.
  int kitty_flags_reply() const { return kitty_flags_reply_; }
  bool da1_seen() const { return da1_seen_; }
  bool kitty_reply_before_da1() const { return kitty_before_da1_; }
  int sync_mode_reply() const { return sync_reply_; }

  // Shift-state bits this parser has raised and not yet dropped.
  uint8_t held() const { return modifiers_.held(); }

  // Esc alone is told apart from the start of a sequence after this wait.
  static constexpr int kEscTimeoutMs = 35;
  static constexpr int kSequenceTimeoutMs = 300;
  static constexpr size_t kMaxSequence = 64;

 private:
  // kitty's event types in a key's modifier field.
  static constexpr int kPressEvent = 1, kReleaseEvent = 3;

  // Framing (input_parser.cpp).
  size_t parse_at(size_t i, Events& out);
  size_t parse_csi(size_t i, Events& out);
  size_t parse_ss3(size_t i, Events& out);
  size_t parse_alt(size_t i, Events& out);
  void flush_pending(Events& out);
  bool skipped(uint8_t c);
  bool pending() const;
  // Meaning (input_keys.cpp).
  void dispatch_csi(const SequenceParams& p, char final_byte, Events& out);
  void dispatch_ss3(char final_byte, uint8_t mods, Events& out);
  void editing_key(const SequenceParams& p, char final_byte, uint8_t mods, int event, Events& out);
  void kitty_key(const SequenceParams& p, Events& out);
  void mouse_sgr(const SequenceParams& p, bool press, Events& out);
  void mouse_x10(uint8_t b, uint8_t x, uint8_t y, Events& out);
  void key(Key k, uint8_t mods, int event, Events& out);
  void text(char32_t cp, Events& out);
  bool stand_in_for(Key k, uint8_t mods, Events& out);
  bool stand_in_for_alt(uint8_t c, Events& out);
  void tap(uint8_t bit, Events& out);
  void modifier(pc_keyboard::ModifierEvent e, Events& out);

  std::string buf_;
  int waited_ms_ = 0;
  bool kitty_ = false, stand_ins_ = false, rxvt_ = false;
  uint8_t legacy_mods_ = 0;
  int kitty_flags_reply_ = -1;
  bool da1_seen_ = false, kitty_before_da1_ = false;
  int sync_reply_ = -1;
  pc_keyboard::ModifierState modifiers_;
  int last_button_ = -1;
  // What a sequence cut off for its length may still hold before its final
  // byte: whole or in pieces, the bytes must read the same.
  enum class Skip : uint8_t { None, Params, Intermediates, Ss3Params };
  Skip skipping_ = Skip::None;
  bool skip_dollar_ends_ = false;
};

}  // namespace host::terminal
