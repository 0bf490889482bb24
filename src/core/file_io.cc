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

std::string temp_name_part() {
  static constexpr std::string_view kNameChars = "abcdefghijklmnopqrstuvwxyz0123456789_";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kNameChars.size() - 1);
  std::string s(8, ' ');
  for (auto& c : s) c = kNameChars[pick(engine)];
  return s;
}

std::string write_failure(const std::filesystem::path& path, int errnum) {
  const std::u8string name = path.u8string();
  return "Cannot write " + std::string(name.begin(), name.end()) + ": " + std::strerror(errnum) +
         ".";
}

}  // namespace file_io_detail
}  // namespace varn
