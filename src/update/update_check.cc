#include "update/update_check.h"

#include <algorithm>

#include "core/error.h"
#include "update/fetch.h"
#include "update/json_bytes.h"
#include "update/native_feed.h"
#include "update/origin.h"
#include "update/version.h"

namespace varn {
namespace {

const Json& member_or_null(const Json& object, const char* key) {
  static const Json kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

bool is_hex_digest(const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

}  // namespace

std::string feed_url(const UpdateContext& ctx) { return update_base(ctx) + kFeedPath; }

std::optional<Json> validate_manifest(const Json& data, std::string_view current,
                                      std::string_view feed) {
  if (!data.is_object()) throw ValueError(kNotAFeed);
  const Json& app = member_or_null(data, "app");
  if (!app.is_string() || app.get_ref<const std::string&>() != "Varnlo") {
    throw ValueError(kNotAFeed);
  }
  const ReleaseVersion latest = version(member_or_null(data, "version"));
  const ReleaseVersion installed = version(current);
  const Json& url = member_or_null(data, "url");
  if (!url.is_string()) throw ValueError(kForeignDownload);
  if (origin(url.get_ref<const std::string&>()) != origin(feed)) {
    throw ValueError(kForeignDownload);
  }
  if (!is_hex_digest(member_or_null(data, "sha256"))) throw ValueError(kMissingChecksum);
  if (!as_integer_in(member_or_null(data, "size"), 1, kMaxReleaseSize)) {
    throw ValueError(kInvalidSize);
  }
  if (latest > installed) return data;
  return std::nullopt;
}

std::optional<Json> check_update(const UpdateContext& ctx) {
  if (!ctx.target.empty()) return check_native_update(ctx, ctx.target, ctx.version);
  const std::string feed = feed_url(ctx);
  return validate_manifest(parse_json_bytes(fetch(ctx, feed, kFeedLimit)), ctx.version, feed);
}

}  // namespace varn
