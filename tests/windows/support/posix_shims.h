// The one POSIX function the shared test helpers use that the Windows C runtime lacks, for the
// cross-built test programs only (force-included by tests/windows/CMakeLists.txt).
//
//   char name[] = "C:\\Temp\\varnlo-test-XXXXXX";
//   if (mkdtemp(name) == nullptr) ...  // else `name` is a new, empty folder
#pragma once

#include <direct.h>

#include <cerrno>
#include <cstring>
#include <random>

// Replaces the trailing "XXXXXX" of `pattern` with a name that does not exist yet and creates
// that folder. nullptr with errno set when no folder could be made.
inline char* mkdtemp(char* pattern) {
  const std::size_t length = std::strlen(pattern);
  if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = length - 6; i < length; ++i) pattern[i] = kChars[pick(engine)];
    if (_mkdir(pattern) == 0) return pattern;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}
