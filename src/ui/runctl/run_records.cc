#include "ui/runctl/run_records.h"

#include <algorithm>
#include <array>

#include "core/rounding.h"

namespace varn::ui {

namespace {

std::string plain_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return write_json_line(value);
}

}  // namespace

Json elapsed_value(const ClickSession& session) {
  if (session.started == 0) return 0;
  return round_to(std::max(0.0, session.clock() - session.started), 1);
}

Json record_fields(const ClickSession& session, std::string_view version) {
  Json fields = Json::object();
  fields["version"] = std::string(version);
  fields["clicks"] = session.count;
  fields["elapsed"] = elapsed_value(session);
  fields["retries"] = session.auto_retry ? session.auto_retry->retries : 0;
  fields["rate"] = session.current_rate;
  return fields;
}

std::optional<DiagnosticOfRecord> diagnostic_of_record(std::string_view journal_event) {
  struct Row {
    std::string_view journal;
    DiagnosticOfRecord diagnostic;
  };
  static constexpr std::array<Row, 5> kRows{{
      {"start", {"start", "start"}},
      {"close_reopen_start", {"start", "reopen"}},
      {"chat_start", {"start", "chat"}},
      {"pickup_start", {"start", "pickup"}},
      {"stop", {"stop", "none"}},
  }};
  for (const Row& row : kRows) {
    if (row.journal == journal_event) return row.diagnostic;
  }
  return std::nullopt;
}

Json marks_object(const Marks& marks) {
  Json object = Json::object();
  for (const auto& [name, ms] : marks) object[name] = ms;
  return object;
}

std::string last_stop_text(const std::optional<Json>& record) {
  if (!record || record->empty()) return kNoRecordedStopText;
  std::string text = "Last stop (";
  if (record->is_object() && record->contains("time")) text += plain_text(record->at("time"));
  text += "): ";
  if (record->is_object() && record->contains("reason")) {
    text += plain_text(record->at("reason"));
  } else {
    text += "Unknown";
  }
  return text;
}

std::string run_diagnostics_text(std::string_view version, const std::vector<Json>& records) {
  std::string text = "Varnlo ";
  text += version;
  text += " local run diagnostics\n";
  if (records.empty()) {
    text += kNoRunRecordsText;
    return text;
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) text += '\n';
    text += write_json_line(records[i]);
  }
  return text;
}

}  // namespace varn::ui
