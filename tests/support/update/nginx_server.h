// Debian's nginx serving HTTPS on the loopback address for one test, from a folder of its own:
// its configuration, document root, logs, pid and temporary files all lie inside it. Ports are
// picked free for the run; the server stops (and is waited for) when the object goes.
//
//   TestCa ca(dir.path(), "main");
//   NginxServer server(dir.path() / "nginx", {
//       {ca.issue("a", {"localhost", "127.0.0.1"}), "location = /r { return 302 /x; }"},
//       {ca.issue("b", {"localhost", "127.0.0.1"}), ""},
//   });
//   write_file(server.root() / "x", "body");         // support/temp_dir.h
//   fetch(ctx, server.url(0, "/r"), 100);       // https://127.0.0.1:<port 0>/r
//   server.requests();                          // one parsed access-log line per request
//
// In a site's directives "${PORT<n>}" becomes the port of site n and "${ROOT}" the document root,
// so one site can redirect to another. Every site serves the same root. The echo module is
// loaded (echo, echo_duplicate, echo_flush, echo_sleep).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/update/test_ca.h"

namespace varn::testing {

struct NginxSite {
  CertFiles cert;
  std::string directives;  // inside the server block
};

// One request as nginx logged it.
struct LoggedRequest {
  std::string uri;
  std::string user_agent;
  std::string cache_control;
  std::string accept;
  std::string host;
  int status = 0;
};

class NginxServer {
 public:
  NginxServer(const std::filesystem::path& dir, std::vector<NginxSite> sites);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int port(std::size_t site) const { return ports_.at(site); }
  // "https://<host>:<port of site><path>"
  std::string url(std::size_t site, const std::string& path,
                  const std::string& host = "127.0.0.1") const;
  const std::filesystem::path& root() const { return root_; }

  // The access log so far, waiting up to two seconds for at least `at_least` lines (nginx writes
  // a line once it has finished a request, which can be just after the client has its answer).
  std::vector<LoggedRequest> requests(std::size_t at_least = 0) const;

 private:
  void start_once();
  void stop();

  std::filesystem::path dir_;
  std::filesystem::path root_;
  std::vector<NginxSite> sites_;
  std::vector<int> ports_;
  pid_t pid_ = -1;
};

// A plain TCP listener on 127.0.0.1 that never answers: it shows whether anything connected.
class PlainListener {
 public:
  PlainListener();
  ~PlainListener();
  PlainListener(const PlainListener&) = delete;
  PlainListener& operator=(const PlainListener&) = delete;
  int port() const { return port_; }
  // Connections that reached the listener so far (taken from its queue without waiting).
  int connections();

 private:
  int socket_ = -1;
  int port_ = 0;
  int accepted_ = 0;
};

// A loopback port that refuses every connection: bound, never listening, for as long as the
// object lives, so no other process can take it meanwhile.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace varn::testing
