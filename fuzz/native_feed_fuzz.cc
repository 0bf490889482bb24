// validate_native_manifest over any JSON value: a refusal with a sentence, nothing, or the
// document back with exactly its seven keys and the one allowed download address.
#include "core/error.h"
#include "fuzz_input.h"
#include "update/native_feed.h"
#include "update/version.h"
#include "update_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const std::optional<Json> doc = parse_json_text(fuzz::input(data, size));
  if (!doc) return 0;
  const UpdateContext ctx = fuzz::context();
  std::optional<Json> manifest;
  try {
    manifest = validate_native_manifest(ctx, *doc, "windows-x64", "1.19.22");
  } catch (const ValueError& e) {
    fuzz::require(e.what()[0] != '\0', "a refusal has a sentence");
    return 0;
  }
  if (!manifest) return 0;
  fuzz::require(*manifest == *doc && manifest->size() == 7, "the document itself");
  const std::string& text = manifest->at("version").get_ref<const std::string&>();
  fuzz::require(manifest->at("url") == native_package_url(ctx, "windows-x64", text),
                "the one package address");
  fuzz::require(version(text) > version("1.19.22"), "newer");
  return 0;
}
