/*
 * Runs a table of settings and environments through choose_display and compares the chosen kind
 * with the wanted one.
 */
#include "main/display_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayChoiceTest, TheSettingDecidesElseTheTerminalElseADisplay) {
  const struct {
    const char* setting;
    bool tty;
    const char *x11, *wayland;
    const char* want;  // "" for none
  } cases[] = {
      {nullptr, true, ":0", nullptr, "terminal"},
      {nullptr, false, ":0", nullptr, "window"},
      {nullptr, false, nullptr, "wayland-0", "window"},
      {nullptr, false, "", "", ""},
      {nullptr, false, nullptr, nullptr, ""},
      {"window", true, nullptr, nullptr, "window"},
      {"terminal", true, ":0", nullptr, "terminal"},
      {"terminal", false, ":0", nullptr, ""},
      {"tty", true, ":0", nullptr, ""},
  };
  for (const auto& c : cases) {
    DisplayChoice d = choose_display(c.setting, c.tty, c.tty, c.x11, c.wayland);
    EXPECT_EQ(d.kind, c.want) << (c.setting ? c.setting : "(unset)") << " tty " << c.tty;
    // An error text must come exactly when no kind was chosen, so either field tells the outcome.
    // The row with the setting "tty" wants no kind and thus needs an error.
    EXPECT_EQ(d.error.empty(), !d.kind.empty());
  }
}

}  // namespace
