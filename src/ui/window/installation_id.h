// The installation identifier: 32 lowercase hexadecimal digits from a random (version 4) UUID,
// made once per installation and handed to the diagnostics reporter. It is kept in
// "Varnlo Installation.txt" beside the settings file, one line.
//
//   InstallationId id(files.installation_path);   // reads, never writes
//   reporter = make_program_reporter(id.value(), context.ca_file);
//   // ... until the first settings save, which stores a new identifier, never over a good one:
//   id.persist();
//
// Construction only reads, so a window built without a platform target writes nothing while it is
// constructed; a missing or damaged file gives a new identifier in memory until the first save.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "health/ids.h"

namespace varn::ui {

inline constexpr std::size_t kInstallationIdLength = 32;

// Makes a new identifier: random_uuid_hex (OpenSSL's random bytes) in the program.
using NewInstallationId = std::function<std::string()>;

// Exactly 32 characters of 0-9 and a-f.
bool is_installation_id(std::string_view text);

// The identifier the file holds: its text without surrounding ASCII blanks and line ends must be an
// installation identifier. nullopt when the file is missing, unreadable, larger than 256 bytes or
// holds anything else. Never throws.
std::optional<std::string> read_installation_id(const std::filesystem::path& path);

// Creates `path` exclusively and writes `content` into it. False when a file of that name exists
// already (nothing is touched then); OsError for any other failure, after removing what it created.
bool create_new_file(const std::filesystem::path& path, std::string_view content);

class InstallationId {
 public:
  // The file's identifier, or a new one from `make_id` when the file has none. Reads only.
  explicit InstallationId(std::filesystem::path path,
                          const NewInstallationId& make_id = random_uuid_hex);

  const std::string& value() const { return value_; }
  const std::filesystem::path& path() const { return path_; }
  // True once the file holds an identifier (this one, or one another instance of the program
  // wrote first: this run keeps the one its reporter already has).
  bool stored() const { return stored_; }

  // Stores a new identifier: created exclusively, so a valid identifier already in the file is
  // never replaced; a damaged file in its place is replaced whole. Does nothing once stored.
  // Returns stored(); an OS error is swallowed (the identifier only tags diagnostics) and the next
  // call tries again.
  bool persist() noexcept;

 private:
  std::filesystem::path path_;
  std::string value_;
  bool stored_ = false;
};

}  // namespace varn::ui
