// This start's health file and the report of earlier starts from theirs (HealthMonitor::persist
// and HealthMonitor::replay).
//
// A health file is one compact JSON object in ASCII, keys in this order: owner, pid, updated,
// clean, health, event_id. Files are replaced whole through atomic_bytes, whose temporary names
// never end in ".json", so a reader never takes one for a health file or sees half a file.
#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "health/monitor.h"
#include "health/monitor_lock.h"
#include "health/process_info.h"

namespace varn {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReportedFiles = 16;  // the newest files looked at for reporting
constexpr std::size_t kKeptFiles = 8;       // the newest files never deleted
constexpr std::size_t kLargestFile = 16384;
constexpr double kReportWindowSeconds = 2592000;  // 30 days

struct Listed {
  fs::path path;
  std::string name;
  fs::file_time_type modified;
};

// The health files of the folder, newest first (equal times keep the listing's order). nullopt
// when the folder cannot be listed or a modification time cannot be read (a file removed
// meanwhile): the caller then does nothing this time. A missing folder lists no files, and a
// symbolic link whose target is gone is left out rather than stopping every later listing.
std::optional<std::vector<Listed>> list_health_files(const fs::path& folder) {
  std::vector<Listed> files;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return ec ? std::nullopt : std::optional(files);
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    std::string name = path.filename().string();
    if (!name.ends_with(".json")) continue;
    std::error_code time_error;
    const fs::file_time_type modified = fs::last_write_time(path, time_error);
    if (time_error) {
      std::error_code link_error;
      if (fs::is_symlink(fs::symlink_status(path, link_error)) && !fs::exists(path, link_error)) {
        continue;
      }
      return std::nullopt;
    }
    files.push_back({path, std::move(name), modified});
  }
  if (ec) return std::nullopt;
  std::stable_sort(files.begin(), files.end(),
                   [](const Listed& a, const Listed& b) { return a.modified > b.modified; });
  return files;
}

[[noreturn]] void throw_fs(const std::error_code& ec, const fs::path& path) {
  const std::u8string name = path.u8string();
  throw OsError("Cannot inspect " + std::string(name.begin(), name.end()) + ".", ec);
}

// The size a reader would find; 0 for what is not a regular file (its read fails instead).
std::uintmax_t size_of(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) throw_fs(ec, path);
  if (!fs::is_regular_file(status)) return 0;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) throw_fs(ec, path);
  return size;
}

// The parsed content of a file of at most kLargestFile bytes; nullopt when it cannot be read or
// is not one JSON value.
std::optional<Json> read_health_file(const fs::path& path) {
  const std::optional<std::string> bytes = read_capped(path, kLargestFile);
  if (!bytes || bytes->size() > kLargestFile) return std::nullopt;
  return parse_json_text(*bytes);
}

// Runs one file's step; the faults that only concern that file leave it for the next call.
template <class Step>
void for_one_file(Step&& step) {
  try {
    step();
  } catch (const OsError&) {
  } catch (const ValueError&) {
  } catch (const TypeError&) {
  } catch (const Json::exception&) {
  } catch (const fs::filesystem_error&) {
  }
}

}  // namespace

void HealthMonitor::persist(bool clean) {
  try {
    const std::string owner = this->owner();
    if (owner.empty()) return;
    detail::MonitorLock disk(disk_lock_);
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) throw_fs(ec, folder_);
    Json file = Json::object();
    file["owner"] = owner;
    file["pid"] = current_process_id();
    file["updated"] = wall_whole_seconds();
    file["clean"] = (clean || state_.closed.is_set()) && !state_.fatal.load();
    file["health"] = snapshot();
    file["event_id"] = instance_;
    // Compact: "," and ":" with no spaces, every character outside ASCII escaped.
    atomic_bytes(path_, file.dump(-1, ' ', /*ensure_ascii=*/true));
  } catch (const OsError&) {
  } catch (const ValueError&) {
  } catch (const std::bad_alloc&) {
  } catch (const fs::filesystem_error&) {
  }
}

void HealthMonitor::replay() {
  const std::optional<std::vector<Listed>> files = list_health_files(folder_);
  if (!files) return;
  const std::size_t examined = std::min(files->size(), kReportedFiles);

  std::set<std::string> newest;
  for (std::size_t i = 0; i < examined; ++i) newest.insert((*files)[i].name);
  std::erase_if(replayed_, [&](const std::string& name) { return !newest.count(name); });

  const std::string own = path_.filename().string();
  const std::string owner = this->owner();
  for (std::size_t i = 0; i < examined; ++i) {
    const Listed& file = (*files)[i];
    if (file.name == own || replayed_.count(file.name)) continue;
    // A failing test of the link or the size (a file removed meanwhile) ends this call.
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(file.path, ec);
    if (ec) throw_fs(ec, file.path);
    if (fs::is_symlink(link) || size_of(file.path) > kLargestFile) continue;
    for_one_file([&] { report_file(file.path, file.name, owner); });
  }

  for (std::size_t i = kKeptFiles; i < files->size(); ++i) {
    const Listed& file = (*files)[i];
    for_one_file([&] { prune_file(file.path, file.name); });
  }
}

void HealthMonitor::report_file(const fs::path& file, const std::string& name,
                                const std::string& owner) {
  const std::optional<Json> doc = read_health_file(file);
  if (!doc || !has_exact_keys(*doc, {"owner", "pid", "updated", "clean", "health", "event_id"}) ||
      doc->at("owner") != owner || !doc->at("clean").is_boolean()) {
    return;
  }
  const std::optional<std::int64_t> updated = as_integer(doc->at("updated"));
  if (!updated) return;
  const double age = wall_seconds() - static_cast<double>(*updated);
  if (!(age >= 0 && age <= kReportWindowSeconds)) return;  // a file from the future waits
  if (alive_(doc->at("pid"))) return;  // its writer still runs, or the pid is unusable

  Json health = validate_health(doc->at("health"));
  health["prior_session"] = true;
  const Json& event_id = doc->at("event_id");
  if (event_id != health.at("instance")) return;
  const bool clean = doc->at("clean").get<bool>();
  // A start that closed cleanly without a recorded failure is nothing to report.
  if (clean && health.at("failure") == "none") return;
  if (emit(clean ? "previous_exception" : "unclean_exit", std::move(health),
           event_id.get<std::string>(), *updated)) {
    replayed_.insert(name);
  }
}

void HealthMonitor::prune_file(const fs::path& file, const std::string& name) {
  if (name == path_.filename().string()) return;
  // A file too large to read counts as its writer's, still running: it stays.
  if (size_of(file) > kLargestFile) return;
  const std::optional<Json> doc = read_health_file(file);
  if (!doc) return;
  // Only an object can name its writer; anything else stays like a file without a pid.
  const Json pid = doc->is_object() && doc->contains("pid") ? doc->at("pid") : Json();
  if (alive_(pid)) return;
  std::error_code ec;
  fs::remove(file, ec);  // a file already gone is no error
  if (ec) throw_fs(ec, file);
}

}  // namespace varn
