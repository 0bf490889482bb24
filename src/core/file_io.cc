#include "core/file_io.h"

#include <cstring>
#include <random>
#include <string_view>

#include "core/file_io_detail.h"

namespace varn {

std::optional<Json> read_json_file(const std::filesystem::path& path, std::size_t cap) {
  auto bytes = read_capped(path, cap);
  if (!bytes || bytes->size() > cap) return std::nullopt;
  return parse_json_text(*bytes);
}

namespace file_io_detail {

namespace {

constexpr std::string_view kNameChars = "abcdefghijklmnopqrstuvwxyz0123456789_";
constexpr std::size_t kNamePartSize = 8;

// Whether `name` is one temp_name_part() could have made between `prefix` and `suffix`. The exact
// shape keeps one writer off another's files although their prefixes overlap: ".varn-" + ".tmp"
// never matches ".varn-pickup-k3x9q2ab.tmp", whose middle holds a '-' and is too long.
bool is_temporary_name(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (name.size() != prefix.size() + kNamePartSize + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix)) {
    return false;
  }
  const std::string_view part = name.substr(prefix.size(), kNamePartSize);
  return part.find_first_not_of(kNameChars) == std::string_view::npos;
}

}  // namespace

std::string temp_name_part() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kNameChars.size() - 1);
  std::string s(kNamePartSize, ' ');
  for (auto& c : s) c = kNameChars[pick(engine)];
  return s;
}

void remove_stale_temporaries(const std::filesystem::path& folder, std::string_view prefix,
                              std::string_view suffix) {
  namespace fs = std::filesystem;
  std::error_code walk;
  fs::directory_iterator it(folder, walk);
  const fs::file_time_type now = fs::file_time_type::clock::now();
  // A missing or unreadable folder ends the walk; the write itself reports it.
  for (const fs::directory_iterator end; !walk && it != end; it.increment(walk)) {
    std::error_code ec;
    const std::u8string name = it->path().filename().u8string();
    if (!is_temporary_name({reinterpret_cast<const char*>(name.data()), name.size()}, prefix,
                           suffix)) {
      continue;
    }
    // Never follows a link: only a regular file of this name is taken for a left-behind one.
    if (!fs::is_regular_file(it->symlink_status(ec)) || ec) continue;
    const fs::file_time_type written = it->last_write_time(ec);
    if (ec || now - written <= kStaleTemporaryAge) continue;
    fs::remove(it->path(), ec);
  }
}

std::string write_failure(const std::filesystem::path& path, int errnum) {
  const std::u8string name = path.u8string();
  return "Cannot write " + std::string(name.begin(), name.end()) + ": " + std::strerror(errnum) +
         ".";
}

}  // namespace file_io_detail
}  // namespace varn
