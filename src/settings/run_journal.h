// The local run journal: "Varnlo Run Log.jsonl", one JSON object per line (CR LF), appended to
// and never rewritten. When the next line would take the file past MAX_BYTES the file becomes the
// one previous generation ("Varnlo Run Log.previous.jsonl") and the line starts a fresh file.
//
//   RunJournal journal(folder / "Varnlo Run Log.jsonl");
//   journal.record("stop", {{"reason", "Stopped by user."}});
//   // {"time": "2024-05-01 14:03:22+0200", "event": "stop", "reason": "Stopped by user."}\r\n
//   std::optional<Json> last = journal.last_stop();
//
// The journal keeps no open file and no cache: every call opens, works and closes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace varn {

// The stamp of a record: local date and time with the local offset from UTC as a sign and four
// digits, "%Y-%m-%d %H:%M:%S%z" (2024-05-01 14:03:22+0200).
using LocalTimeText = std::function<std::string()>;

// `utc` shown in the zone that is `utc_offset` ahead of UTC (negative west of Greenwich), whole
// seconds, in the journal's stamp form. Offsets print as whole minutes.
std::string journal_time_text(std::chrono::system_clock::time_point utc,
                              std::chrono::seconds utc_offset);

// The current time in the machine's local time zone, in the journal's stamp form.
std::string local_time_text();

class RunJournal {
 public:
  // The size a journal file may not pass when a line is appended (its line end counted once).
  static constexpr std::uintmax_t MAX_BYTES = 1048576;
  // How much of the end of the journal `recent` reads.
  static constexpr std::uintmax_t kRecentBytes = 131072;

  // Touches no file; the first `record` creates it.
  explicit RunJournal(std::filesystem::path path, LocalTimeText now = local_time_text);

  const std::filesystem::path& path() const { return path_; }
  // The previous generation: `path` with its last extension replaced by ".previous.jsonl".
  std::filesystem::path previous_path() const;

  // Appends {"time", "event", details...} as one line, rotating first when the line would take the
  // file past MAX_BYTES, and returns the record. `details` must be an object (its members keep
  // their order; null or {} for none) without the names "time" and "event", and serialisable;
  // otherwise TypeError (or the writer's ValueError for a non-finite number) before any file is
  // touched. OS errors while sizing, renaming or appending reach the caller; steps already done
  // stay done.
  Json record(std::string_view event, const Json& details = Json::object());

  // The objects among the lines lying in the last kRecentBytes of the journal, oldest first.
  // Lines that are not JSON objects (including a fragment cut at the window's start) are skipped;
  // an unreadable or missing file gives an empty list.
  std::vector<Json> recent() const;

  // The newest record of `recent` whose "event" is the text "stop". The previous generation is
  // never read.
  std::optional<Json> last_stop() const;

 private:
  std::filesystem::path path_;
  LocalTimeText now_;
};

}  // namespace varn
