// Shared pieces of the update fuzz targets: the input as bytes, and the context and manifests
// under which a package or feed input reaches the rules past its digest check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "update/native_feed.h"
#include "update/sha256.h"
#include "update/update_context.h"

namespace varn::fuzz {

inline std::string_view input(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline UpdateContext context() {
  UpdateContext ctx;
  ctx.version = "1.19.22";
  ctx.target = "windows-x64";
  ctx.update_host = "updates.test";
  return ctx;
}

// A folder-release feed entry that announces exactly these bytes.
inline Json script_manifest(std::string_view payload) {
  return Json{{"app", "Varnlo"},
              {"version", "1.19.23"},
              {"url", "https://updates.test/p.zip"},
              {"sha256", sha256_hex(payload)},
              {"size", payload.size()}};
}

// A compiled-release manifest that announces exactly these bytes.
inline Json native_manifest(std::string_view payload) {
  return Json{{"app", "Varnlo"},
              {"format", kNativeFormat},
              {"target", "windows-x64"},
              {"version", "1.19.23"},
              {"url", native_package_url(context(), "windows-x64", "1.19.23")},
              {"sha256", sha256_hex(payload)},
              {"size", payload.size()}};
}

}  // namespace varn::fuzz
