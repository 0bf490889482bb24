#include "update/release_files.h"

#include <algorithm>
#include <set>

#include "core/error.h"
#include "update/sha256.h"
#include "update/zip_reader.h"

namespace varn {
namespace {

constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kSymlink = 0120000;

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// The marker's prefix, assembled at run time: written out as one literal it would itself sit in
// this program's image and be counted as a second, empty marker.
std::string marker_prefix() {
  std::string prefix = "=NOISREV-OLNRAV";
  std::reverse(prefix.begin(), prefix.end());
  return std::string(1, '\0') + prefix;
}

}  // namespace

std::vector<std::string> version_markers(std::string_view program) {
  static const std::string prefix = marker_prefix();
  std::vector<std::string> found;
  for (std::size_t at = program.find(prefix); at != std::string_view::npos;
       at = program.find(prefix, at + 1)) {
    const std::size_t start = at + prefix.size();
    const std::size_t end = program.find('\0', start);
    // An unterminated marker is no valid one: it counts, with an empty text.
    found.emplace_back(end == std::string_view::npos ? std::string_view{}
                                                     : program.substr(start, end - start));
  }
  return found;
}

std::vector<ReleaseFile> release_files(
    std::string_view payload, const Json& manifest,
    const std::optional<std::vector<std::string>>& expected_files) {
  const std::vector<std::string>& expected = expected_files ? *expected_files : FILES;
  static const Json kNull;
  const auto field = [&](const char* key) -> const Json& {
    const auto found = manifest.find(key);
    return found == manifest.end() ? kNull : *found;
  };
  // The length first; the digest is computed only for a package of the announced length.
  const auto size = as_integer(field("size"));
  const auto digest = as_string(field("sha256"));
  if (!size || static_cast<std::uint64_t>(*size) != payload.size() || !digest ||
      sha256_hex(payload) != lower_ascii(*digest)) {
    throw ValueError(kPackageMismatch);
  }

  std::vector<ReleaseFile> result;
  const ZipArchive zip(payload);
  std::set<std::string> wanted;
  for (const std::string& name : expected) wanted.insert("Varnlo/" + name);
  const auto& members = zip.members();
  std::set<std::string> names;
  for (const ZipMember& m : members) names.insert(m.name);
  if (members.size() != wanted.size() || names != wanted) throw ValueError(kUnexpectedFiles);

  const std::string program_member = std::string("Varnlo/") + kProgramFile;
  std::string program;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ZipMember& m = members[i];
    const bool is_program = m.name == program_member;
    if (m.size > (is_program ? kProgramCap : kMemberCap) ||
        (m.unix_mode() & kTypeMask) == kSymlink) {
      throw ValueError(kOversized);
    }
    const std::size_t slash = m.name.find('/');
    const std::string name = m.name.substr(slash + 1, m.name.find('/', slash + 1) - slash - 1);
    std::string content = zip.read(i);
    // The program is checked before the next member is looked at, as a source member would be
    // parsed: it must be an executable of this system.
    if (is_program && !std::string_view(content).starts_with(host_executable_signature())) {
      throw ValueError(kNotAProgram);
    }
    if (is_program) program = content;
    result.push_back({name, std::move(content)});
  }

  const std::vector<std::string> markers = version_markers(program);
  const Json& announced = field("version");
  if (markers.size() != 1 || !announced.is_string() ||
      markers[0] != announced.get_ref<const std::string&>()) {
    throw ValueError(kVersionDiffers);
  }
  return result;
}

}  // namespace varn
