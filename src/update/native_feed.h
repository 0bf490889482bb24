// The compiled-release feed: one small JSON document per platform tag on the update server, its
// exact shape, and the check whether it offers a release newer than the running one.
//
//   std::string feed = native_feed(ctx, "windows-x64");
//   // feed == "https://<host>/downloads/varnlo-native/windows-x64/latest.json"
//   std::optional<Json> manifest = check_native_update(ctx, ctx.target, ctx.version);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "update/update_context.h"

namespace varn {

inline const std::vector<std::string> TARGETS = {"windows-x64", "macos-arm64", "macos-x64"};
inline constexpr std::int64_t MAX_ARCHIVE = 268435456;
inline constexpr std::size_t kFeedLimit = 16384;
inline constexpr char kNativeFormat[] = "varnlo-standalone-v1";
inline constexpr char kNativePath[] = "/downloads/varnlo-native/";

inline constexpr char kUnsupportedPlatform[] = "Unsupported compiled platform.";
inline constexpr char kInvalidNativeManifest[] = "Invalid compiled release manifest.";
inline constexpr char kWrongPlatform[] = "Wrong compiled platform or format.";
inline constexpr char kUnexpectedUrl[] = "Unexpected compiled download URL.";
inline constexpr char kInvalidNativeChecksum[] = "Invalid compiled checksum.";
inline constexpr char kInvalidNativeSize[] = "Invalid compiled size.";

// kBase + target + "/latest.json"; throws ValueError kUnsupportedPlatform for a target outside
// TARGETS (exact comparison) and kNoUpdateHost when the build names no server.
std::string native_feed(const UpdateContext& ctx, std::string_view target);

// The only address a manifest of `target` and `version_text` may name:
// kBase + target + "/Varnlo-" + target + "-" + version_text + ".zip".
std::string native_package_url(const UpdateContext& ctx, std::string_view target,
                               std::string_view version_text);

// Checks every rule in order (exact seven keys; app, format and target; version; url; sha256;
// size), the first failing one throwing its ValueError; then a copy of `value` when its version
// is newer than `current`, else nullopt.
std::optional<Json> validate_native_manifest(const UpdateContext& ctx, const Json& value,
                                             std::string_view target,
                                             std::string_view current = "0.0.0");

// Fetches (at most kFeedLimit bytes) and validates the feed of `target`.
std::optional<Json> check_native_update(const UpdateContext& ctx, std::string_view target,
                                        std::string_view current);

}  // namespace varn
