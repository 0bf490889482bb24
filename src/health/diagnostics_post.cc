#include "health/diagnostics_post.h"

#include <utility>

#include "core/error.h"
#include "update/fetch.h"
#include "update/update_context.h"

namespace varn {

namespace {

bool valid_action(std::string_view action) {
  if (action.empty()) return false;
  for (const char c : action) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

}  // namespace

Transport diagnostics_transport(DiagnosticsEndpoint endpoint) {
  return [endpoint = std::move(endpoint)](std::string_view action, const Json& body) {
    if (endpoint.url.empty()) throw ValueError(kNoDiagnosticsEndpoint);
    if (!valid_action(action)) throw ValueError("Invalid diagnostics action.");
    std::string url = endpoint.url;
    while (url.ends_with('/')) url.pop_back();
    url += "/";
    url += action;
    UpdateContext ctx;
    ctx.version = endpoint.version;
    ctx.ca_file = endpoint.ca_file;
    ctx.read_timeout = endpoint.connect_and_read_timeout;
    // Text that is not UTF-8 is replaced rather than making the event unsendable.
    const std::string json = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    try {
      post_json(ctx, url, json, endpoint.total_timeout);
    } catch (const HttpError& error) {
      const int status = error.status();
      if (status == 401 || status == 403) throw PermissionError(error.what());
      if ((status >= 300 && status <= 399) ||
          (status >= 400 && status <= 499 && status != 408 && status != 429)) {
        throw ValueError(error.what());
      }
      throw;
    }
  };
}

}  // namespace varn
