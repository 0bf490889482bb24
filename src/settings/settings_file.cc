#include "settings/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "core/error.h"

namespace varn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNameChars = "abcdefghijklmnopqrstuvwxyz0123456789_";
constexpr int kNameAttempts = 100;

std::string random_part() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kNameChars.size() - 1);
  std::string s(8, ' ');
  for (auto& c : s) c = kNameChars[pick(engine)];
  return s;
}

[[noreturn]] void throw_write_error(const fs::path& path, std::error_code ec) {
  const std::string message = "Cannot write " + path.string() + ": " + ec.message() + ".";
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
    throw PermissionError(message, ec);
  }
  throw OsError(message, ec);
}

std::error_code errno_code() {
  const int e = errno;
  return std::error_code(e != 0 ? e : EIO, std::generic_category());
}

}  // namespace

void atomic_bytes_with_suffix(const fs::path& path, std::string_view content,
                              std::string_view prefix, std::string_view suffix) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  fs::path temp;
  std::FILE* file = nullptr;
  std::error_code failure;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp = folder / (std::string(prefix) + random_part() + std::string(suffix));
    errno = 0;
    file = std::fopen(temp.string().c_str(), "wbx");  // "x": exclusive create, never an old file
    if (file || errno != EEXIST) break;
  }
  if (!file) throw_write_error(path, errno_code());

  errno = 0;
  if (std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
    failure = errno_code();
  }
  errno = 0;
  if (std::fclose(file) != 0 && !failure) failure = errno_code();
  if (!failure) fs::rename(temp, path, failure);

  // Clean-up always runs; after a successful rename the temporary name is gone already.
  std::error_code cleanup;
  fs::remove(temp, cleanup);
  if (failure) throw_write_error(path, failure);
  if (cleanup) throw_write_error(temp, cleanup);
}

}  // namespace varn
