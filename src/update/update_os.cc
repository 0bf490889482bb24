#include "update/update_os.h"

#include <random>

#include "core/error.h"

namespace varn {

std::string random_name(std::size_t length) {
  static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789_";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
  std::string name(length, ' ');
  for (char& c : name) c = kChars[pick(engine)];
  return name;
}

std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path text_path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void throw_fs_error(const std::error_code& ec, const char* action,
                    const std::filesystem::path& path) {
  const std::string message =
      std::string(action) + " " + path_text(path) + ": " + ec.message() + ".";
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
    throw PermissionError(message, ec);
  }
  throw OsError(message, ec);
}

}  // namespace varn
