// The diagnostic reporter's default transport: each post goes as JSON over HTTPS, through the
// update layer's pinned client, to the diagnostics endpoint that the build names, with the
// action as the last path segment. No redirect is followed; the post carries no key or token.
//
//   DiagnosticReporter reporter(id, diagnostics_transport({.url = build::DIAGNOSTICS_URL,
//                                                          .ca_file = ca, .version = version}),
//                               {.version = version});
//   // POST https://diag.example.net/v1/diagnostics  {"installation":...,"events":[...]}
//
// Outcomes as the reporter reads them: a 2xx answer returns; 401 and 403 throw PermissionError;
// any 3xx and every other 4xx but 408 and 429 throw ValueError (never tried again); anything
// else (408, 429, 5xx, network, TLS and time-out failures) throws OsError (tried again).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "health/reporter.h"

namespace varn {

inline constexpr char kNoDiagnosticsEndpoint[] = "This build names no diagnostics service.";

struct DiagnosticsEndpoint {
  // "https://host[:port][/base path]" from the build setting; empty: the build names none, and
  // every post fails with ValueError kNoDiagnosticsEndpoint.
  std::string url;
  std::filesystem::path ca_file;  // the only certificates the connection trusts
  std::string version;            // for the user agent "Varnlo/<version>"
  std::chrono::milliseconds connect_and_read_timeout{10000};  // each wait
  std::chrono::milliseconds total_timeout{30000};             // the whole post
};

Transport diagnostics_transport(DiagnosticsEndpoint endpoint);

}  // namespace varn
