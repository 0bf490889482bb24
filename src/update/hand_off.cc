#include "update/hand_off.h"

#include <exception>

#include "core/file_io.h"
#include "core/json.h"
#include "update/data_root.h"
#include "update/install_native.h"
#include "update/native_files.h"
#include "update/update_os.h"
#include "update/version.h"

namespace varn {

namespace fs = std::filesystem;

namespace {

bool lower_hex(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::optional<fs::path> entry_of_pointer(const fs::path& root, std::string_view target,
                                         std::string_view current, bool allow_same) {
  const auto bytes = read_capped(root / kPointerFile, kPointerLimit);
  if (!bytes || bytes->size() > kPointerLimit) return std::nullopt;
  const auto doc = parse_json_text(*bytes);
  if (!doc || !has_exact_keys(*doc, {"version", "directory", "target"})) return std::nullopt;
  const auto pointer_target = as_string(doc->at("target"));
  if (!pointer_target || *pointer_target != target) return std::nullopt;
  const auto pointer_version = as_string(doc->at("version"));
  const auto directory = as_string(doc->at("directory"));
  if (!pointer_version || !directory) return std::nullopt;
  // The folder name must be exactly the one an installation of this version makes, so nothing
  // but a bare name below "versions" can come from the pointer.
  const std::string prefix = std::string(target) + "-" + *pointer_version + "-";
  if (directory->size() != prefix.size() + 16 || !directory->starts_with(prefix) ||
      !lower_hex(std::string_view(*directory).substr(prefix.size()))) {
    return std::nullopt;
  }
  if (!is_release_version(*pointer_version) || !is_release_version(current)) return std::nullopt;
  const auto order = version(*pointer_version) <=> version(current);
  if (order < 0 || (order == 0 && !allow_same)) return std::nullopt;
  fs::path candidate =
      root / kVersionsFolder / text_path(*directory) / text_path(executable_relative(target));
  std::error_code ec;
  if (fs::symlink_status(candidate, ec).type() != fs::file_type::regular) return std::nullopt;
  return candidate;
}

}  // namespace

std::optional<fs::path> installed_entry(std::string_view target, std::string_view current,
                                        const fs::path& root, bool allow_same) {
  const fs::path base = data_root_or(root);
  try {
    return entry_of_pointer(base, target, current, allow_same);
  } catch (const std::exception&) {
    // A damaged pointer never stops a start: the program then runs as it is.
    return std::nullopt;
  }
}

std::vector<std::string> launch_command(const fs::path& entry, std::string_view target) {
  if (target.starts_with("macos-")) {
    return {"/usr/bin/open", "-n", path_text(entry.parent_path().parent_path().parent_path())};
  }
  return {path_text(entry)};
}

void setup_certificates(UpdateContext& ctx) {
  if (ctx.target.empty()) return;
  const fs::path folder =
      ctx.program_folder.empty() ? running_executable().parent_path() : ctx.program_folder;
  const fs::path bundle = fs::absolute(folder / kCaBundleFolder / kCaBundleFile);
  set_environment_variable(kCertificateVariable, path_text(bundle));
  ctx.ca_file = bundle;
}

bool start_installed_release(const UpdateContext& ctx) {
  if (ctx.target.empty()) return false;
  const auto entry = installed_entry(ctx.target, ctx.version, ctx.data_root);
  if (!entry) return false;
  const std::vector<std::string> argv = launch_command(*entry, ctx.target);
  if (ctx.spawner) {
    ctx.spawner(argv);
  } else {
    start_program(argv);
  }
  return true;
}

std::optional<int> hand_off_at_start(UpdateContext& ctx) {
  if (ctx.target.empty()) return std::nullopt;
  if (start_installed_release(ctx)) return 0;
  setup_certificates(ctx);
  return std::nullopt;
}

}  // namespace varn
