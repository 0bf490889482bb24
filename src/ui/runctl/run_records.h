// The pure parts of the run records: the fields every record carries, which journal events also
// make a diagnostic run event, the last-stop line and the text that "Copy run diagnostics" puts on
// the clipboard. RunControl writes the records through RunJournal.
//
//   Json fields = record_fields(session, "1.19.22");
//   // {"version": "1.19.22", "clicks": 412, "elapsed": 37.5, "retries": 2, "rate": 3.0}
//   std::string stop = last_stop_text(journal.last_stop());
//   // "Last stop (2024-05-01 14:03:22+0200): Stopped by user."
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "session/click_session.h"
#include "session/ordered_marks.h"

namespace varn::ui {

inline constexpr const char* kDiagnosticsNotSavedText =
    "Diagnostics could not be saved. App controls remain available.";
inline constexpr const char* kDiagnosticsCopiedText =
    "Run diagnostics copied. Paste them into this chat to investigate the stop.";
inline constexpr const char* kNoRecordedStopText = "Last stop: no recorded stop yet.";
inline constexpr const char* kNoRunRecordsText = "No run records yet.";
// How many of the newest records the clipboard text holds.
inline constexpr std::size_t kCopiedRecords = 50;

// Seconds since the run's start by the session clock, never negative, one decimal; the integer 0
// while no run has started (`started` is 0).
Json elapsed_value(const ClickSession& session);

// version, clicks, elapsed, retries (0 without a failure-popup handler), rate: the session as it
// stands, which after a stop is still the run that just ended.
Json record_fields(const ClickSession& session, std::string_view version);

// The diagnostic run event that a journal event also queues.
struct DiagnosticOfRecord {
  std::string_view event;
  std::string_view action;
};

// "start" -> ("start", "start"), "close_reopen_start" -> ("start", "reopen"), "chat_start" ->
// ("start", "chat"), "pickup_start" -> ("start", "pickup"), "stop" -> ("stop", "none"); none for
// every other event.
std::optional<DiagnosticOfRecord> diagnostic_of_record(std::string_view journal_event);

// The millisecond marks as a JSON object, in their order.
Json marks_object(const Marks& marks);

// "Last stop (<time>): <reason>" ("" for a missing time, "Unknown" for a missing reason; text
// values as they are, others in their JSON form), or kNoRecordedStopText for none or an empty
// record.
std::string last_stop_text(const std::optional<Json>& record);

// "Varnlo <version> local run diagnostics", a line feed, then the records as the journal's JSON
// lines separated by line feeds (none after the last), or kNoRunRecordsText.
std::string run_diagnostics_text(std::string_view version, const std::vector<Json>& records);

}  // namespace varn::ui
