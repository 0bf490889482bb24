// The only way update code downloads anything: an HTTPS GET bound to one origin across redirects,
// verified against the context's CA file, with a time-out on every wait and a hard size limit.
//
//   std::string feed = fetch(ctx, "https://updates.example.net/downloads/x.json", 16384);
//
// Redirects are followed by our own loop, never by the client: statuses 301, 302, 303 and 307
// only, each target checked against the HTTPS rule and the origin of the hop before it before
// anything of it is contacted, at most 10 different targets and 4 visits of one target. The
// request carries exactly "User-Agent: Varnlo/<version>" and "Cache-Control: no-cache" besides
// the client's Host header, on every hop. No proxy, no content coding, HTTP/1.1.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.h"
#include "update/origin.h"
#include "update/update_context.h"

namespace varn {

inline constexpr char kCrossOrigin[] = "Cross-origin update redirect rejected.";
inline constexpr char kOriginChanged[] = "Update origin changed.";
inline constexpr char kTooLarge[] = "Update download exceeds its size limit.";
inline constexpr char kTimedOut[] = "The update server did not answer in time.";
inline constexpr char kUntrusted[] = "Cannot verify the update server’s certificate.";
inline constexpr char kNoConnection[] = "Cannot connect to the update server.";
inline constexpr char kUnknownHost[] = "Cannot find the update server.";
inline constexpr char kNoCaFile[] = "Cannot read the certificate file for update connections.";
// A response whose Content-Length fields name more than one length, or anything but digits.
inline constexpr char kUnclearLength[] =
    "Update download failed: the response does not give one clear length.";

// A final status outside 200-299, a redirect status that is not followed, or too many redirects.
// what() names the status and the server's reason phrase:
// "Update server answered 404 Not Found."
class HttpError : public OsError {
 public:
  HttpError(int status, const std::string& message) : OsError(message), status_(status) {}
  int status() const noexcept { return status_; }

 private:
  int status_;
};

// Returns the whole body, at most `maximum` bytes; never holds more than `maximum` + 1 bytes,
// whatever the response declares. Throws ValueError for the HTTPS rule (before any traffic),
// kBadPort, kCrossOrigin, kOriginChanged and kTooLarge; HttpError as above; OsError for network,
// TLS and time-out failures (kTimedOut, kUntrusted, kNoConnection, kUnknownHost, kNoCaFile or
// "Update download failed: <reason>.") and for a response of any status whose Content-Length
// fields disagree (kUnclearLength). kTimedOut also ends a fetch, redirects included, that moves
// fewer than the context's floor_bytes in some stretch of its floor_window. Nothing is retried and
// nothing is written.
std::string fetch(const UpdateContext& ctx, std::string_view url, std::size_t maximum);

// Posts `json` (Content-Type application/json) to `url` under the same rules as fetch, with
// `total_timeout` on the whole exchange besides the waits of the context. No redirect is
// followed: any final status outside 200-299 (3xx included) throws HttpError. Returns the 2xx
// status; the answer's body is read and dropped. Throws as fetch does otherwise (kTimedOut also
// when the whole exchange takes too long). Nothing is retried.
int post_json(const UpdateContext& ctx, std::string_view url, std::string_view json,
              std::chrono::milliseconds total_timeout);

// The last check before a body byte is kept: the response's own URL and the port the connection
// reached must be those of the requested origin. Throws ValueError kOriginChanged.
void check_final_origin(const Origin& requested, std::string_view final_url, long connected_port);

}  // namespace varn
