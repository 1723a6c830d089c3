#include "host/interpreter/batch_session.h"

#include <unistd.h>

#include "host/common/write_all.h"

namespace host::interpreter {

BatchSession::~BatchSession() {
  if (handed_) outer_.take_back_terminal();
  if (awaited_) outer_.key_awaited();
}

void BatchSession::print(std::string_view text) {
  awaited_ = false;
  if (!handed_) {
    outer_.print(text);
  } else if (terminal_) {
    terminal_->show(text);
  } else {
    common::write_all(STDOUT_FILENO, text.data(), text.size());
  }
}

// On the terminal the message stays where it is: nothing draws over it.
void BatchSession::hold_message() {
  if (!handed_) outer_.hold_message();
}

void BatchSession::hand_over_terminal() {
  awaited_ = false;
  if (handed_) return;
  outer_.hand_over_terminal();
  handed_ = true;
}

}  // namespace host::interpreter
