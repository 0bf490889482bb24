// validate_manifest over any JSON value: a refusal with a sentence, nothing (not newer), or the
// whole object back, whose rules then hold.
#include "core/error.h"
#include "fuzz_input.h"
#include "update/origin.h"
#include "update/update_check.h"
#include "update/version.h"
#include "update_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const std::optional<Json> doc = parse_json_text(fuzz::input(data, size));
  if (!doc) return 0;
  const std::string feed = "https://updates.test/downloads/varnlo-updates/latest.json";
  std::optional<Json> entry;
  try {
    entry = validate_manifest(*doc, "1.19.22", feed);
  } catch (const ValueError& e) {
    fuzz::require(e.what()[0] != '\0', "a refusal has a sentence");
    return 0;
  }
  if (!entry) return 0;
  fuzz::require(*entry == *doc, "the entry is the feed object");
  fuzz::require(version(entry->at("version")) > version("1.19.22"), "newer");
  fuzz::require(origin(entry->at("url").get<std::string>()) == origin(feed), "the feed's origin");
  const auto size_value = as_integer(entry->at("size"));
  fuzz::require(size_value && *size_value >= 1 && *size_value <= kMaxReleaseSize, "a size");
  return 0;
}
