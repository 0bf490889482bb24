// The system steps of update_os.h on Windows: wide-character file calls, MoveFileExW without
// replace as the move that never replaces, CreateProcessW with the application name and a quoted
// command line for starting a program. Files carry no permission bits here; new folders take the
// access rules of the folder they are made in.
#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "core/error.h"
#include "update/update_os.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varn {
namespace {

[[noreturn]] void fail(DWORD code, const char* action, const std::filesystem::path& path) {
  const std::error_code ec(static_cast<int>(code), std::system_category());
  const std::string message = std::string(action) + " " + path_text(path) + ": " + ec.message();
  if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
      code == ERROR_LOCK_VIOLATION || code == ERROR_WRITE_PROTECT) {
    throw PermissionError(message + ".", ec);
  }
  throw OsError(message + ".", ec);
}

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) throw OsError("A path or setting is not valid UTF-8 text.");
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        out.data(), n);
  return out;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE && h_ != nullptr) ::CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  // Closes now; 0 or the error of the close.
  DWORD close() {
    const BOOL ok = ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok ? 0 : ::GetLastError();
  }

 private:
  HANDLE h_;
};

// Writes all of `content` in pieces WriteFile can take; 0 or the error. A write that reports
// success but took nothing is a failed write: asking again would get the same answer for ever.
DWORD write_all(HANDLE file, std::string_view content) {
  constexpr std::size_t kChunk = 1u << 30;
  std::size_t done = 0;
  while (done < content.size()) {
    const DWORD want = static_cast<DWORD>(std::min(content.size() - done, kChunk));
    DWORD written = 0;
    if (!::WriteFile(file, content.data() + done, want, &written, nullptr)) {
      return ::GetLastError();
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return 0;
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it holds white
// space or a quote, backslashes doubled where they precede a quote.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace

std::filesystem::path running_executable() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) fail(::GetLastError(), "Cannot find the running program", "");
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> environment_variable(const char* name) {
  const wchar_t* value = ::_wgetenv(widen(name).c_str());
  if (value == nullptr) return std::nullopt;
  return narrow(value);
}

void set_environment_variable(const char* name, const std::string& value) {
  // The C runtime's copy is what OpenSSL reads; _wputenv_s also updates the process environment
  // that started programs inherit.
  if (::_wputenv_s(widen(name).c_str(), widen(value).c_str()) != 0) {
    throw OsError(std::string("Cannot set ") + name + ".");
  }
}

std::filesystem::path home_folder() {
  const auto profile = environment_variable("USERPROFILE");
  if (!profile || profile->empty()) throw OsError("Cannot find the home folder of this user.");
  return std::filesystem::path(widen(*profile));
}

bool create_private_folder(const std::filesystem::path& path) {
  if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
  const DWORD code = ::GetLastError();
  if (code == ERROR_ALREADY_EXISTS) return false;
  fail(code, "Cannot create the folder", path);
}

std::filesystem::path create_temp_folder(const std::filesystem::path& parent,
                                         std::string_view prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto path = parent / widen(std::string(prefix) + random_name(8));
    if (create_private_folder(path)) return path;
  }
  fail(ERROR_ALREADY_EXISTS, "Cannot create a folder in", parent);
}

void write_file_mode(const std::filesystem::path& path, std::string_view content, unsigned) {
  Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) fail(::GetLastError(), "Cannot write", path);
  DWORD failure = write_all(file.get(), content);
  const DWORD close_error = file.close();
  if (failure == 0) failure = close_error;
  if (failure != 0) fail(failure, "Cannot write", path);
}

bool place_new_file(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::filesystem::path temp;
  HANDLE raw = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && raw == INVALID_HANDLE_VALUE; ++attempt) {
    temp = folder / widen(".varn-migrate-" + random_name(8));
    raw = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (raw == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (raw == INVALID_HANDLE_VALUE) fail(::GetLastError(), "Cannot write", path);
  Handle file(raw);
  DWORD failure = write_all(file.get(), content);
  const DWORD close_error = file.close();
  if (failure == 0) failure = close_error;
  bool placed = false;
  if (failure == 0) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (::MoveFileExW(temp.c_str(), path.c_str(), 0)) {
      placed = true;
    } else {
      const DWORD code = ::GetLastError();
      if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) failure = code;
    }
  }
  if (!placed && !::DeleteFileW(temp.c_str())) {
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) fail(code, "Cannot remove", temp);
  }
  if (failure != 0) fail(failure, "Cannot write", path);
  return placed;
}

long start_program(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
  if (argv.empty()) throw OsError("Cannot start a program without a path.");
  // The application name is the path itself, so nothing is looked up; the command line only
  // tells the new program its arguments.
  const std::wstring application = widen(argv[0]);
  std::wstring command_line;
  for (const std::string& a : argv) {
    if (!command_line.empty()) command_line += L' ';
    command_line += quoted(widen(a));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr,
                        /*bInheritHandles=*/FALSE, 0, /*lpEnvironment=*/nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    fail(::GetLastError(), "Cannot start", argv[0]);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<long>(process.dwProcessId);
}

}  // namespace varn
