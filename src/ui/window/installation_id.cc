#include "ui/window/installation_id.h"

#include "core/error.h"
#include "core/file_io.h"

namespace varn::ui {

namespace {

constexpr std::size_t kMaxFileBytes = 256;

bool ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool is_installation_id(std::string_view text) {
  if (text.size() != kInstallationIdLength) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::optional<std::string> read_installation_id(const std::filesystem::path& path) {
  try {
    std::optional<std::string> bytes = read_capped(path, kMaxFileBytes);
    if (!bytes || bytes->size() > kMaxFileBytes) return std::nullopt;
    std::string_view text = *bytes;
    while (!text.empty() && ascii_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && ascii_blank(text.back())) text.remove_suffix(1);
    if (!is_installation_id(text)) return std::nullopt;
    return std::string(text);
  } catch (const std::exception&) {
    return std::nullopt;  // an allocation failure is no reason to stop the window
  }
}

InstallationId::InstallationId(std::filesystem::path path, const NewInstallationId& make_id)
    : path_(std::move(path)) {
  if (std::optional<std::string> stored = read_installation_id(path_)) {
    value_ = std::move(*stored);
    stored_ = true;
  } else {
    value_ = make_id();
  }
}

bool InstallationId::persist() noexcept {
  if (stored_) return true;
  try {
    const std::string line = value_ + "\n";
    if (create_new_file(path_, line)) {
      stored_ = true;
    } else if (read_installation_id(path_)) {
      stored_ = true;  // another instance stored one first: keep it for the next start
    } else {
      atomic_bytes(path_, line, ".varn-installation-");  // a damaged file: replace it whole
      stored_ = true;
    }
  } catch (const std::exception&) {
    // Not stored; the next settings save tries again.
  }
  return stored_;
}

}  // namespace varn::ui
