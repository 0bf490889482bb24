#include "update/json_bytes.h"

#include "core/error.h"

namespace varn {

Json parse_json_bytes(std::string_view bytes) {
  std::optional<Json> parsed = parse_json_text(bytes);
  if (!parsed) throw ValueError(kNotJson);
  return std::move(*parsed);
}

}  // namespace varn
