#include "update/native_files.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/error.h"
#include "core/unicode.h"
#include "update/case_fold.h"
#include "update/json_bytes.h"
#include "update/native_feed.h"
#include "update/sha256.h"
#include "update/zip_reader.h"

namespace varn {
namespace {

constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kRegular = 0100000;

std::vector<std::string_view> split(std::string_view name) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto slash = name.find('/');
    parts.push_back(name.substr(0, slash));
    if (slash == std::string_view::npos) return parts;
    name.remove_prefix(slash + 1);
  }
}

// The text of a part before its first "." (the whole part when it has none).
std::string_view stem_of(std::string_view part) { return part.substr(0, part.find('.')); }

// "~" and a digit before the first ".": the shape of a short (8.3) name, which NTFS volumes that
// keep short names resolve to the long-named file it abbreviates ("VARNLO~1.EXE" opens
// "Varnlo.exe"), so the write would land on another path than the one the index lists.
bool short_name_shape(std::string_view part) {
  const std::string_view stem = stem_of(part);
  for (std::size_t at = stem.find('~'); at != std::string_view::npos; at = stem.find('~', at + 1)) {
    if (at + 1 < stem.size() && stem[at + 1] >= '0' && stem[at + 1] <= '9') return true;
  }
  return false;
}

bool unsafe(std::string_view name, const std::vector<std::string_view>& parts) {
  if (name.ends_with('/') || name.find('\\') != std::string_view::npos ||
      name.find(':') != std::string_view::npos || name.starts_with('/')) {
    return true;
  }
  for (std::string_view part : parts) {
    if (part.empty() || part == "." || part == ".." || part.ends_with(' ') || part.ends_with('.') ||
        short_name_shape(part)) {
      return true;
    }
  }
  return parts.front() != "Varnlo" || parts.size() < 2;
}

// The names Windows opens as a device whatever the folder: besides COM0-9 and LPT0-9 (below) it
// takes the superscript digits 1-3 as port numbers too, and CONIN$ and CONOUT$ as the console.
constexpr std::string_view kDeviceNames[] = {
    "CON",         "PRN",         "AUX",         "NUL",         "CONIN$",      "CONOUT$",
    "COM\xC2\xB9", "COM\xC2\xB2", "COM\xC2\xB3", "LPT\xC2\xB9", "LPT\xC2\xB2", "LPT\xC2\xB3"};

// Windows drops the spaces at the end of the text before the first ".", so "con .txt" is the
// console as much as "con.txt" is. ASCII upper-casing is enough here: no character outside ASCII
// upper-cases to any letter of these device names (only "ı" and "ſ" upper-case into ASCII, to
// "I" and "S").
bool reserved(const std::vector<std::string_view>& parts) {
  for (std::string_view part : parts) {
    std::string stem(stem_of(part));
    while (stem.ends_with(' ')) stem.pop_back();
    for (char& c : stem) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    if (std::find(std::begin(kDeviceNames), std::end(kDeviceNames), stem) !=
        std::end(kDeviceNames)) {
      return true;
    }
    if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
        stem[3] >= '0' && stem[3] <= '9') {
      return true;
    }
  }
  return false;
}

std::string lower_text(std::string_view utf8) {
  const auto code_points = decode_utf8(utf8);
  return code_points ? encode_utf8(lower_full(*code_points)) : std::string(utf8);
}

// The file-name suffix: from the last "." to the end, unless that "." is the first or the last
// character of the name.
std::string_view suffix(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
  return name.substr(dot);
}

bool private_data(const std::vector<std::string_view>& parts) {
  const std::string_view last = parts.back();
  if (std::find(SETTINGS.begin(), SETTINGS.end(), last) != SETTINGS.end()) return true;
  const std::string lowered = lower_text(last);
  for (const std::string& ending : kSourceEndings) {
    if (lowered.ends_with(ending)) return true;
  }
  if (lowered.ends_with(".jsonl") || lowered.ends_with(".ppk")) return true;
  if (lower_text(suffix(last)) == ".pem") {
    const bool bundle =
        parts.size() >= 2 && parts[parts.size() - 2] == kCaBundleFolder && last == "cacert.pem";
    return !bundle;
  }
  return false;
}

bool equals_text(const Json& value, const Json& other) {
  return value.is_string() && other.is_string() &&
         value.get_ref<const std::string&>() == other.get_ref<const std::string&>();
}

}  // namespace

std::string executable_relative(std::string_view target) {
  return target == "windows-x64" ? "Varnlo.exe" : "Varnlo.app/Contents/MacOS/Varnlo";
}

std::vector<NativeFile> native_files(const UpdateContext& ctx, std::string_view payload,
                                     const Json& manifest) {
  const Json& target =
      manifest.is_object() && manifest.contains("target") ? manifest.at("target") : Json();
  validate_native_manifest(ctx, manifest,
                           target.is_string() ? target.get_ref<const std::string&>() : "");
  if (static_cast<std::uint64_t>(*as_integer(manifest.at("size"))) != payload.size() ||
      sha256_hex(payload) != manifest.at("sha256").get_ref<const std::string&>()) {
    throw ValueError(kNativeMismatch);
  }

  const ZipArchive zip(payload);
  const auto& members = zip.members();
  // Count, then names equal after case folding (one file on a case-insensitive disk).
  if (members.size() > kMaxMembers) throw ValueError(kDuplicatePaths);
  std::set<std::u32string> folded;
  for (const ZipMember& m : members) {
    if (!folded.insert(case_fold_full(*decode_utf8(m.name))).second) {
      throw ValueError(kDuplicatePaths);
    }
  }
  // Declared sizes, from the directory, before any member's data is read.
  std::uint64_t expanded = 0;
  for (const ZipMember& m : members) {
    expanded += m.size;
    if (m.size > static_cast<std::uint64_t>(MAX_ARCHIVE) || expanded > MAX_EXPANDED) {
      throw ValueError(kNativeTooLarge);
    }
  }
  for (const ZipMember& m : members) {
    const auto parts = split(m.name);
    if (unsafe(m.name, parts)) throw ValueError(kUnsafePath);
    if (reserved(parts)) throw ValueError(kReservedPath);
    const std::uint32_t type = m.unix_mode() & kTypeMask;
    if (type != 0 && type != kRegular) throw ValueError(kLinksDevices);
    if (private_data(parts)) throw ValueError(kPrivateData);
  }

  std::map<std::string, std::size_t> index_of;
  for (std::size_t i = 0; i < members.size(); ++i) index_of[members[i].name] = i;
  const auto index_member = index_of.find(kIndexMember);
  if (index_member == index_of.end()) throw ValueError(kMissingIndex);
  if (members[index_member->second].size > kIndexLimit) throw ValueError(kIndexTooLarge);
  const Json index = parse_json_bytes(zip.read(index_member->second));

  if (!has_exact_keys(index, {"files", "version", "target"}) ||
      !equals_text(index.at("version"), manifest.at("version")) ||
      !equals_text(index.at("target"), manifest.at("target"))) {
    throw ValueError(kIndexVersion);
  }
  const Json& files = index.at("files");
  if (!files.is_object()) throw ValueError(kIndexMismatch);
  std::set<std::string> listed = {kIndexMember};
  for (const auto& [key, entry] : files.items()) listed.insert("Varnlo/" + key);
  std::set<std::string> present;
  for (const ZipMember& m : members) present.insert(m.name);
  if (listed != present) throw ValueError(kIndexMismatch);

  std::vector<NativeFile> verified;
  for (const auto& [key, entry] : files.items()) {
    const auto mode =
        has_exact_keys(entry, {"mode", "sha256"}) ? as_integer(entry.at("mode")) : std::nullopt;
    if (!mode || (*mode != 420 && *mode != 493)) throw ValueError(kInvalidMetadata);
    std::string content = zip.read(index_of.at("Varnlo/" + key));
    const Json& digest = entry.at("sha256");
    if (!digest.is_string() || digest.get_ref<const std::string&>() != sha256_hex(content)) {
      throw ValueError(kFileChecksum);
    }
    verified.push_back({key, std::move(content), static_cast<int>(*mode)});
  }

  const std::string& platform = manifest.at("target").get_ref<const std::string&>();
  const std::string executable = executable_relative(platform);
  const auto main = std::find_if(verified.begin(), verified.end(),
                                 [&](const NativeFile& f) { return f.path == executable; });
  if (main == verified.end() || main->mode != 493) throw ValueError(kMissingExecutable);
  const std::string_view head(main->content);
  if (platform == "windows-x64") {
    if (!head.starts_with("MZ")) throw ValueError(kNotWindowsExecutable);
  } else {
    const bool mach_o = head.starts_with("\xCF\xFA\xED\xFE") ||
                        head.starts_with("\xFE\xED\xFA\xCF") ||
                        head.starts_with("\xCA\xFE\xBA\xBE");
    if (!mach_o) throw ValueError(kNotMacExecutable);
  }
  return verified;
}

}  // namespace varn
