#include "settings/run_journal.h"

#include <cerrno>
#include <ctime>
#include <fstream>
#include <system_error>
#include <utility>

#include "core/error.h"
#include "core/file_io.h"
#include "core/local_time.h"

namespace varn {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throw_journal_error(const fs::path& path, std::error_code ec) {
  const std::string message = "Cannot write " + path.string() + ": " + ec.message() + ".";
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
    throw PermissionError(message, ec);
  }
  throw OsError(message, ec);
}

// The error of the last C library call, or a generic I/O error when it left none.
std::error_code last_io_error() {
  const int e = errno;
  return std::error_code(e != 0 ? e : EIO, std::generic_category());
}

void append_two_digits(std::string& out, long value) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// Seconds since the epoch of a broken-down time read as if it were UTC.
std::chrono::sys_seconds as_if_utc(const std::tm& t) {
  using namespace std::chrono;
  const sys_days day = year{t.tm_year + 1900} / month{unsigned(t.tm_mon + 1)} /
                       std::chrono::day{unsigned(t.tm_mday)};
  return day + hours{t.tm_hour} + minutes{t.tm_min} + seconds{t.tm_sec};
}

// One journal line parsed as UTF-8 JSON text. parse_json_text also takes a byte-order mark and
// the wide encodings of settings files; a journal line in either form is no line this journal
// wrote, so it is refused here: UTF-16 and UTF-32 JSON always hold zero bytes, UTF-8 JSON never.
std::optional<Json> parse_utf8_line(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF") || line.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return parse_json_text(line);
}

}  // namespace

std::string journal_time_text(std::chrono::system_clock::time_point utc,
                              std::chrono::seconds utc_offset) {
  using namespace std::chrono;
  const auto local = floor<seconds>(utc) + utc_offset;
  const auto day = floor<days>(local);
  const year_month_day ymd{day};
  const hh_mm_ss clock{local - day};
  std::string out;
  const int y = int(ymd.year());
  if (y >= 0 && y < 1000) out.append(y < 10 ? 3 : y < 100 ? 2 : 1, '0');
  out += std::to_string(y);
  out.push_back('-');
  append_two_digits(out, unsigned(ymd.month()));
  out.push_back('-');
  append_two_digits(out, unsigned(ymd.day()));
  out.push_back(' ');
  append_two_digits(out, clock.hours().count());
  out.push_back(':');
  append_two_digits(out, clock.minutes().count());
  out.push_back(':');
  append_two_digits(out, static_cast<long>(clock.seconds().count()));
  const long offset_minutes = static_cast<long>(duration_cast<minutes>(utc_offset).count());
  out.push_back(offset_minutes < 0 ? '-' : '+');
  const long abs_minutes = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  append_two_digits(out, abs_minutes / 60);
  append_two_digits(out, abs_minutes % 60);
  return out;
}

std::string local_time_text() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const std::optional<std::tm> local = local_tm(t);
  const std::optional<std::tm> utc = utc_tm(t);
  if (!local || !utc) return journal_time_text(now, std::chrono::seconds{0});
  return journal_time_text(now, as_if_utc(*local) - as_if_utc(*utc));
}

RunJournal::RunJournal(fs::path path, LocalTimeText now)
    : path_(std::move(path)), now_(std::move(now)) {}

fs::path RunJournal::previous_path() const {
  fs::path previous = path_;
  previous.replace_extension(".previous.jsonl");
  return previous;
}

Json RunJournal::record(std::string_view event, const Json& details) {
  // `{}` arrives as null: no details.
  if (!details.is_object() && !details.is_null()) {
    throw TypeError("Run journal details must be named values.");
  }
  Json entry = Json::object();
  entry["time"] = now_();
  entry["event"] = std::string(event);
  for (const auto& [key, value] : details.items()) {
    if (key == "time" || key == "event") {
      throw TypeError("Run journal details cannot be named time or event.");
    }
    entry[key] = value;
  }
  std::string line = write_json_line(entry);

  std::error_code ec;
  const fs::file_status status = fs::status(path_, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) throw_journal_error(path_, ec);
  if (fs::exists(status)) {
    const std::uintmax_t size = fs::file_size(path_, ec);
    if (ec) throw_journal_error(path_, ec);
    // The line end counts as one byte here although two are written, so a file may end one byte
    // over the limit before the next record rotates it.
    if (size + line.size() + 1 > MAX_BYTES) {
      fs::rename(path_, previous_path(), ec);
      if (ec) throw_journal_error(path_, ec);
    }
  }

  line += "\r\n";
  errno = 0;
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  if (!out) throw_journal_error(path_, last_io_error());
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  out.close();
  if (!out) throw_journal_error(path_, last_io_error());
  return entry;
}

std::vector<Json> RunJournal::recent() const {
  std::vector<Json> records;
  // A FIFO or a device standing at the journal's path reads as no journal, without waiting.
  const std::optional<std::string> tail = read_tail(path_, RECENT_BYTES);
  if (!tail) return records;
  const std::string& bytes = *tail;

  // Lines end at LF, CR LF or a lone CR; a final line needs no end.
  std::size_t start = 0;
  const auto take = [&](std::size_t end) {
    auto doc = parse_utf8_line(std::string_view(bytes).substr(start, end - start));
    if (doc && doc->is_object()) records.push_back(std::move(*doc));
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n' && bytes[i] != '\r') continue;
    take(i);
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) take(bytes.size());
  return records;
}

std::optional<Json> RunJournal::last_stop() const {
  const std::vector<Json> records = recent();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const auto event = it->find("event");
    if (event != it->end() && event->is_string() && *event == "stop") return *it;
  }
  return std::nullopt;
}

}  // namespace varn
