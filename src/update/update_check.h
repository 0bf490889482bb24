// The one update check of the program, for either release kind, and the folder-release feed.
//
//   std::optional<Json> entry = check_update(ctx);   // a newer release, or nullopt: current
//   // A folder release (ctx.target empty) reads
//   //   https://<host>/downloads/varnlo-updates/latest.json
//   // and checks it with validate_manifest; a compiled release asks check_native_update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "update/update_context.h"

namespace varn {

inline constexpr char kFeedPath[] = "/downloads/varnlo-updates/latest.json";
inline constexpr std::int64_t kMaxReleaseSize = 5242880;

inline constexpr char kNotAFeed[] = "Not a Varnlo update feed.";
inline constexpr char kForeignDownload[] = "Release download must use the feed’s HTTPS origin.";
inline constexpr char kMissingChecksum[] = "Missing release checksum.";
inline constexpr char kInvalidSize[] = "Invalid release size.";

// The folder-release feed address; throws ValueError kNoUpdateHost when the build names none.
std::string feed_url(const UpdateContext& ctx);

// Checks, in order: an object whose "app" is "Varnlo"; its "version" and then `current` as
// release versions; "url" a string on the HTTPS origin of `feed`; "sha256" 64 hexadecimal digits
// of either case; "size" an integer 1-5242880. The first failing rule throws its ValueError.
// Then a copy of `data` (extra keys kept) when its version is newer than `current`, else nullopt.
std::optional<Json> validate_manifest(const Json& data, std::string_view current,
                                      std::string_view feed);

// A compiled release (ctx.target not empty): check_native_update(ctx, ctx.target, ctx.version).
// A folder release: fetch feed_url(ctx) (at most 16384 bytes), read it as JSON and return
// validate_manifest(doc, ctx.version, feed_url(ctx)). Every failure propagates.
std::optional<Json> check_update(const UpdateContext& ctx);

}  // namespace varn
