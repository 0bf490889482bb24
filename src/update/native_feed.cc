#include "update/native_feed.h"

#include <algorithm>

#include "core/error.h"
#include "update/fetch.h"
#include "update/json_bytes.h"
#include "update/version.h"

namespace varn {
namespace {

bool is_lower_hex_digest(const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool equals_text(const Json& value, std::string_view text) {
  return value.is_string() && value.get_ref<const std::string&>() == text;
}

std::string feed_folder(const UpdateContext& ctx, std::string_view target) {
  const std::string feed = native_feed(ctx, target);
  return feed.substr(0, feed.rfind('/'));
}

}  // namespace

std::string native_feed(const UpdateContext& ctx, std::string_view target) {
  if (std::find(TARGETS.begin(), TARGETS.end(), target) == TARGETS.end()) {
    throw ValueError(kUnsupportedPlatform);
  }
  return update_base(ctx) + kNativePath + std::string(target) + "/latest.json";
}

std::string native_package_url(const UpdateContext& ctx, std::string_view target,
                               std::string_view version_text) {
  return feed_folder(ctx, target) + "/Varnlo-" + std::string(target) + "-" +
         std::string(version_text) + ".zip";
}

std::optional<Json> validate_native_manifest(const UpdateContext& ctx, const Json& value,
                                             std::string_view target, std::string_view current) {
  if (!has_exact_keys(value, {"url", "size", "version", "sha256", "format", "app", "target"})) {
    throw ValueError(kInvalidNativeManifest);
  }
  if (!equals_text(value.at("app"), "Varnlo") || !equals_text(value.at("format"), kNativeFormat) ||
      !equals_text(value.at("target"), target)) {
    throw ValueError(kWrongPlatform);
  }
  const ReleaseVersion latest = version(value.at("version"));
  const auto& version_text = value.at("version").get_ref<const std::string&>();
  if (!equals_text(value.at("url"), native_package_url(ctx, target, version_text))) {
    throw ValueError(kUnexpectedUrl);
  }
  if (!is_lower_hex_digest(value.at("sha256"))) throw ValueError(kInvalidNativeChecksum);
  if (!as_integer_in(value.at("size"), 1, MAX_ARCHIVE)) throw ValueError(kInvalidNativeSize);
  if (latest > version(current)) return value;
  return std::nullopt;
}

std::optional<Json> check_native_update(const UpdateContext& ctx, std::string_view target,
                                        std::string_view current) {
  const std::string address = native_feed(ctx, target);  // before any network access
  return validate_native_manifest(ctx, parse_json_bytes(fetch(ctx, address, kFeedLimit)), target,
                                  current);
}

}  // namespace varn
