// What the platform files of the file helpers (file_io_posix.cc, file_io_win32.cc) share, so the
// two builds name temporary files and word their errors the same way. Not for other callers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varn::file_io_detail {

// How many temporary names are drawn before the create gives up with an already-exists error.
inline constexpr int kTempNameAttempts = 100;

// Eight characters drawn from [a-z0-9_], the random part of a temporary name.
std::string temp_name_part();

// Removes from `folder` the regular files named `prefix` + a random part + `suffix` whose last
// write is older than kStaleTemporaryAge. Errors are ignored: a file that cannot be examined or
// removed stays.
void remove_stale_temporaries(const std::filesystem::path& folder, std::string_view prefix,
                              std::string_view suffix);

// "Cannot write <path>: <system message>." with the path in UTF-8 on every platform.
std::string write_failure(const std::filesystem::path& path, int errnum);

}  // namespace varn::file_io_detail
