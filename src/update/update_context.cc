#include "update/update_context.h"

#include "core/error.h"

namespace varn {

std::string update_base(const UpdateContext& ctx) {
  if (ctx.update_host.empty()) throw ValueError(kNoUpdateHost);
  return "https://" + ctx.update_host;
}

}  // namespace varn
