// The operating-system steps of installation, hand-off and migration that the standard library
// does not offer in the needed form: owner-only folders, files with given permission bits, a move
// into place that never replaces, the environment, the running executable and starting a program.
// One file per system: update_os_posix.cc, update_os_win32.cc.
//
//   if (!create_private_folder(backups / name)) { /* taken: draw another name */ }
//   write_file_mode(app / "Varnlo.exe", bytes, 0755);
//   if (!place_new_file(settings / "Varnlo Settings.json", bytes)) { /* already there */ }
//   start_program({path_text(entry)});   // no shell, no search path, not waited for
//
// Paths and texts are UTF-8 on every system. Failures throw OsError (PermissionError for access
// errors) with a sentence that names the path.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace varn {

// `length` characters drawn at random from [a-z0-9_], for the tails of new folder names.
std::string random_name(std::size_t length);

// A path as UTF-8 text, for messages and argument lists, and back.
std::string path_text(const std::filesystem::path& path);
std::filesystem::path text_path(std::string_view utf8);

// Throws the error of a std::filesystem call as OsError (PermissionError for access errors):
// "<action> <path>: <system message>."
[[noreturn]] void throw_fs_error(const std::error_code& ec, const char* action,
                                 const std::filesystem::path& path);

// The running program's executable file as an absolute path.
std::filesystem::path running_executable();

// The value of an environment variable of this process, or nullopt when it is not set.
std::optional<std::string> environment_variable(const char* name);

// Sets a variable of this process's environment; programs it starts afterwards inherit it. The
// environment is not safe to change while another thread may read it: call this before any
// thread starts.
void set_environment_variable(const char* name, const std::string& value);

// The user's home folder (HOME, else the user database on POSIX; USERPROFILE on Windows).
std::filesystem::path home_folder();

// Creates `path` as a new folder that only its owner can enter (0700). False, with nothing
// changed, when an entry of that name exists; the parent must exist.
bool create_private_folder(const std::filesystem::path& path);

// A new owner-only folder inside `parent` named `prefix` followed by random characters.
std::filesystem::path create_temp_folder(const std::filesystem::path& parent,
                                         std::string_view prefix);

// Creates or truncates `path`, writes `content` whole and gives the file the permission bits
// `mode` (ignored where files carry none).
void write_file_mode(const std::filesystem::path& path, std::string_view content, unsigned mode);

// Puts `content` under `path` only if no entry of that name exists: it is written to a temporary
// file in the same folder that is then moved into place without replacing anything (a hard link
// on POSIX, a move without replace on Windows). False, with nothing written, when the name is
// taken. The temporary file goes on every path, so a failed write never leaves a partial file.
bool place_new_file(const std::filesystem::path& path, std::string_view content);

// Starts argv[0] (a path; no shell, no search of PATH) with exactly these arguments, inheriting
// the working folder and the environment, and does not wait for it. Returns its process id.
long start_program(const std::vector<std::string>& argv, const std::filesystem::path& folder = {});

}  // namespace varn
