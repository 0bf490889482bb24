#include "health/diagnostic_code.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"

namespace varn {
namespace {

// The rules of matching: case, table order before position in the text, a fragment's colon,
// empty and blank texts, text outside ASCII. The program's own sentences and their codes are
// held in tests/ui/runctl/reason_codes_test.cc.
TEST(DiagnosticCode, MatchingRules) {
  const struct {
    const char* text;
    const char* code;
  } cases[] = {
      {"", "none"},
      {" ", "other"},
      {"\n\t", "other"},
      {"No unique TO SELL dialog found. Loop stopped without listing an item.",
       "sale_dialog_not_found"},
      {"TO SELL dialog changed before confirmation.", "sale_dialog_changed"},
      {"Enter stopped: game lost focus or the recognized dialog changed.", "dialog_changed"},
      {"Game lost focus or the click position is covered.", "focus_lost"},
      {"App closed by user.", "app_closed"},
      {"Relisting stopped by user.", "user_stop"},
      {"Retry limit reached (30). Reposition or inspect the game before restarting.",
       "retry_limit"},
      {"Store name: capture the dialog for this game window first.", "name_not_captured"},
      {"The store name is missing.", "other"},      // no colon: not row 22
      {"Capture the store-name window.", "other"},  // no "dialog" after store-name
      {"Update required: install version 1.20.0 before starting.", "update_required"},
      {"The window was unfocused.", "focus_lost"},  // inside a longer word
      {"Something nobody wrote a row for.", "other"},
      {"CLIC\xE2\x84\xAA LIMIT reached.", "click_limit"},  // U+212A KELVIN SIGN: "k"
      {"Pla\xC3\xA7"
       "e covered",
       "window_covered"},  // other UTF-8 stays and does not break
      // U+0130 lower-cases to "i" followed by U+0307, which breaks "item changed".
      {"\xC4\xB0TEM CHANGED", "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(diagnostic_code(c.text), c.code) << c.text;
}

TEST(DiagnosticCode, AnErrorIsMatchedByItsText) {
  EXPECT_EQ(diagnostic_code(ValueError("Out of memory while capturing.")), "memory_error");
  EXPECT_EQ(diagnostic_code(OsError("")), "none");
}

}  // namespace
}  // namespace varn
