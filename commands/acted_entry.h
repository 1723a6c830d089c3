#pragma once
#include "panel/panel_state.h"

namespace kob {

// The entry a command acts on: the selected one when it lies in the listing
// and names something. The labels of "." and ".." are not names, so a file
// that happens to carry the same text is never touched through them.
const FileEntry* acted_entry(const Panel& p);

// The entry a command asks about: the selected one, special labels included,
// so that the question comes (and its Esc) even where nothing can be done.
const FileEntry* asked_entry(const Panel& p);

}  // namespace kob
