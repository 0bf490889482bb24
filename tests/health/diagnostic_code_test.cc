#include "health/diagnostic_code.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"

namespace varn {
namespace {

// Every row, written out apart from the table under test: its fragment, in capitals inside a
// longer sentence, gives its code.
struct Row {
  const char* fragment;
  const char* code;
};
constexpr Row kRows[] = {
    {"not enough memory", "memory_error"},
    {"out of memory", "memory_error"},
    {"cannot allocate", "capture_memory"},
    {"no unique to sell", "sale_dialog_not_found"},
    {"to sell dialog changed", "sale_dialog_changed"},
    {"quantity or price readback", "sale_values_mismatch"},
    {"bundle selling", "bundle_unsupported"},
    {"selected item", "item_changed"},
    {"item changed", "item_changed"},
    {"relisting step timed out", "loop_timeout"},
    {"unknown dialog", "unknown_dialog"},
    {"no unique", "dialog_not_found"},
    {"no supported", "dialog_not_found"},
    {"not distinctive", "sample_not_distinctive"},
    {"solid color", "sample_not_distinctive"},
    {"changed during", "dialog_changed"},
    {"dialog changed", "dialog_changed"},
    {"popup is still visible", "retry_not_dismissed"},
    {"retry limit", "retry_limit"},
    {"retry popup:", "retry_not_captured"},
    {"enable calibrated retry", "retry_not_enabled"},
    {"store name:", "name_not_captured"},
    {"game size changed", "capture_layout_changed"},
    {"store-name dialog", "name_not_captured"},
    {"capture the permit", "permit_not_captured"},
    {"recapture", "capture_layout_changed"},
    {"window moved", "capture_layout_changed"},
    {"focus", "focus_lost"},
    {"covered", "window_covered"},
    {"not visible", "capture_not_visible"},
    {"screen recording", "screen_permission"},
    {"accessibility", "input_permission"},
    {"time limit", "time_limit"},
    {"click limit", "click_limit"},
    {"own-store window detected", "store_verified"},
    {"opening was not confirmed", "store_not_verified"},
    {"stopped by user", "user_stop"},
    {"app closed", "app_closed"},
    {"update required", "update_required"},
};

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

TEST(DiagnosticCode, TheTableIsTheThirtyNineRowsInOrder) {
  ASSERT_EQ(DIAGNOSTIC_CODES.size(), std::size(kRows));
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    EXPECT_EQ(DIAGNOSTIC_CODES[i].fragment, kRows[i].fragment) << "row " << i + 1;
    EXPECT_EQ(DIAGNOSTIC_CODES[i].code, kRows[i].code) << "row " << i + 1;
  }
}

TEST(DiagnosticCode, EachFragmentAnywhereInAnyCaseGivesItsRowsCode) {
  for (const Row& row : kRows) {
    const std::string text = "\n Before " + upper(row.fragment) + " after.";
    EXPECT_EQ(diagnostic_code(text), row.code) << row.fragment;
  }
}

TEST(DiagnosticCode, SentencesOfTheProgram) {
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
