// Short, stable codes for the free-text reasons of run events (stop reasons, refused starts,
// error messages), so the diagnostics service can count and group them whatever the wording.
//
//   diagnostic_code("Relisting stopped by user.");   // "user_stop"
//   diagnostic_code("");                             // "none"
//   diagnostic_code("Something new");                // "other"
//   diagnostic_code(error);                          // the code of error.what()
#pragma once

#include <array>
#include <exception>
#include <string_view>

namespace varn {

// One row of the code table: the first row whose fragment occurs in the lower-cased reason
// decides. Fragments are lower-case ASCII; a longer fragment stands before any shorter one that
// it contains.
struct DiagnosticRow {
  std::string_view fragment;
  std::string_view code;
};

inline constexpr std::array<DiagnosticRow, 39> DIAGNOSTIC_CODES{{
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
}};

// The code of a reason text (UTF-8, any letter case, nothing trimmed): the first matching row's
// code, else "other" for a non-empty text and "none" for the empty one. Never fails.
std::string_view diagnostic_code(std::string_view message) noexcept;
// The code of an error's message text.
std::string_view diagnostic_code(const std::exception& error) noexcept;

}  // namespace varn
