// What the platform files of the file helpers (file_io_posix.cc, file_io_win32.cc) share, so the
// two builds name temporary files and word their errors the same way. Not for other callers.
#pragma once

#include <filesystem>
#include <string>

namespace varn::file_io_detail {

// How many temporary names are drawn before the create gives up with an already-exists error.
inline constexpr int kTempNameAttempts = 100;

// Eight characters drawn from [a-z0-9_], the random part of a temporary name.
std::string temp_name_part();

// "Cannot write <path>: <system message>." with the path in UTF-8 on every platform.
std::string write_failure(const std::filesystem::path& path, int errnum);

}  // namespace varn::file_io_detail
