#include "update/fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "update/transfer_floor.h"

namespace varn {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kMaxTargets = 10;  // different redirect targets within one fetch
constexpr int kMaxRepeats = 4;   // visits of one target within one fetch

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

void init_curl_once() {
  // curl_global_init is not safe to race; every fetch may run on its own worker thread.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

List append(List list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) throw std::bad_alloc();
  list.release();
  return List(grown);
}

// One hop's response as the callbacks see it.
struct Hop {
  const Origin* requested = nullptr;
  CURL* easy = nullptr;
  std::size_t cap = 0;  // maximum + 1
  std::string body;
  long status = 0;
  std::string reason;
  std::string location;
  bool headers_done = false;
  bool discarded = false;  // a non-2xx body we do not keep
  bool keep_body = true;   // false: a 2xx body is read and dropped (the answer to a post)
  bool over_limit = false;
  bool origin_changed = false;
  bool stalled = false;  // a wait past the time-out, or a stretch under the floor
  bool unclear_length = false;
  std::string length;  // the Content-Length this response has declared so far, without zeros
  std::chrono::milliseconds timeout{};
  SteadyClock::time_point last_activity = SteadyClock::now();
  TransferFloor* floor = nullptr;  // one for the whole fetch, across its hops
  curl_off_t uploaded = 0;         // request body bytes already counted against the floor
};

std::string trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

// The server's reason phrase reaches the player's screen: printable ASCII only, kept short.
std::string clean_reason(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= 0x20 && c < 0x7F && out.size() < 60) out += c;
  }
  return trim(out);
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

// Adds one Content-Length field value to what the response has declared. HTTP frames a body by
// one length: a field may repeat it, or list it more than once, but a second, different number
// (or anything but digits) leaves the body's end unknown, and libcurl would quietly take the
// last one. Returns false for that.
bool one_length(std::string_view value, std::string& declared) {
  for (;;) {
    const std::size_t comma = value.find(',');
    std::string member = trim(value.substr(0, comma));
    if (member.empty()) return false;
    for (char c : member) {
      if (c < '0' || c > '9') return false;
    }
    // Compared as numbers of any size: "011" and "11" are one length.
    member.erase(0, std::min(member.find_first_not_of('0'), member.size() - 1));
    if (declared.empty()) {
      declared = member;
    } else if (declared != member) {
      return false;
    }
    if (comma == std::string_view::npos) return true;
    value.remove_prefix(comma + 1);
  }
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  const auto now = SteadyClock::now();
  hop.last_activity = now;
  if (!hop.floor->moved(size * count, now)) {
    hop.stalled = true;
    return 0;
  }
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A status line starts a response (an interim 1xx one may come before the final one).
    hop.status = 0;
    hop.reason.clear();
    hop.location.clear();
    hop.length.clear();
    const auto first = line.find(' ');
    if (first != std::string_view::npos) {
      const auto rest = line.substr(first + 1);
      const auto second = rest.find(' ');
      for (char c : rest.substr(0, second)) {
        if (c < '0' || c > '9' || hop.status > 999) break;
        hop.status = hop.status * 10 + (c - '0');
      }
      if (second != std::string_view::npos) hop.reason = clean_reason(rest.substr(second + 1));
    }
  } else if (starts_with_nocase(line, "location:")) {
    hop.location = trim(line.substr(9));
  } else if (starts_with_nocase(line, "content-length:")) {
    if (!one_length(line.substr(15), hop.length)) {
      hop.unclear_length = true;
      return 0;
    }
  } else if ((line == "\r\n" || line == "\n") && hop.status >= 200) {
    hop.headers_done = true;
    if (hop.status <= 299) {
      // The response is open and no body byte has been read: the origin it came from is
      // checked now.
      char* final_url = nullptr;
      long port = 0;
      curl_easy_getinfo(hop.easy, CURLINFO_EFFECTIVE_URL, &final_url);
      curl_easy_getinfo(hop.easy, CURLINFO_PRIMARY_PORT, &port);
      try {
        check_final_origin(*hop.requested, final_url ? final_url : "", port);
      } catch (const ValueError&) {
        hop.origin_changed = true;
        return 0;
      }
    }
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  const auto now = SteadyClock::now();
  hop.last_activity = now;
  const std::size_t length = size * count;
  if (!hop.floor->moved(length, now)) {
    hop.stalled = true;
    return 0;
  }
  if (hop.status < 200 || hop.status > 299) {
    // Redirect and error bodies are never kept; stop reading them at once.
    hop.discarded = true;
    return 0;
  }
  if (!hop.keep_body) return length;
  const std::size_t room = hop.cap - hop.body.size();
  if (length > room) {
    hop.body.append(data, room);
    hop.over_limit = true;
    return 0;
  }
  hop.body.append(data, length);
  if (hop.body.size() >= hop.cap) {
    hop.over_limit = true;
    return 0;
  }
  return length;
}

// Called by libcurl at least once a second while a transfer waits: a wait for the next bytes
// (connecting, the response head, the body) longer than the time-out ends the transfer, and so
// does a stretch under the floor. The request body's bytes count as moved when they are seen here.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto& hop = *static_cast<Hop*>(user);
  const auto now = SteadyClock::now();
  if (uploaded > hop.uploaded) {
    hop.floor->moved(static_cast<std::size_t>(uploaded - hop.uploaded), now);
    hop.uploaded = uploaded;
  }
  if (now - hop.last_activity > hop.timeout || hop.floor->starved(now)) {
    hop.stalled = true;
    return 1;
  }
  return 0;
}

// The absolute address of a Location value, resolved against the current address.
std::string resolve(const std::string& base, const std::string& location) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle) throw std::bad_alloc();
  if (curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
          CURLUE_OK) {
    throw ValueError(kHttpsRule);
  }
  char* full = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) {
    throw ValueError(kHttpsRule);
  }
  std::string out(full);
  curl_free(full);
  return out;
}

std::string status_text(const Hop& hop) {
  std::string text = std::to_string(hop.status);
  if (!hop.reason.empty()) text += " " + hop.reason;
  return text;
}

[[noreturn]] void throw_transfer_error(CURLcode code, const char* detail) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      throw OsError(kTimedOut);
    case CURLE_PEER_FAILED_VERIFICATION:
      throw OsError(kUntrusted);
    case CURLE_SSL_CACERT_BADFILE:
      throw OsError(kNoCaFile);
    case CURLE_COULDNT_RESOLVE_HOST:
      throw OsError(kUnknownHost);
    case CURLE_COULDNT_CONNECT:
      throw OsError(kNoConnection);
    default:
      break;
  }
  std::string reason = detail[0] != '\0' ? detail : curl_easy_strerror(code);
  reason = clean_reason(reason);
  while (!reason.empty() && reason.back() == '.') reason.pop_back();
  throw OsError("Update download failed: " + reason + ".");
}

// One libcurl handle set up for requests to exactly one origin: verification against the
// context's CA file only, no proxy, HTTPS only, HTTP/1.1, no redirect followed by the client, the
// connection pinned to the checked host and port, and the wait time-outs of the context.
struct Pinned {
  Easy easy;
  List headers;
  List connect_to;
  std::string ca_file;
  char error_text[CURL_ERROR_SIZE] = {};
};

std::unique_ptr<Pinned> pinned_handle(const UpdateContext& ctx, const UpdateUrl& first,
                                      const std::vector<std::string>& extra_headers) {
  if (ctx.ca_file.empty()) throw OsError(kNoCaFile);
  init_curl_once();
  auto pinned = std::make_unique<Pinned>();
  pinned->easy.reset(curl_easy_init());
  if (!pinned->easy) throw std::bad_alloc();
  List& headers = pinned->headers;
  headers = append(std::move(headers), "User-Agent: Varnlo/" + ctx.version);
  headers = append(std::move(headers), "Cache-Control: no-cache");
  headers = append(std::move(headers), "Accept:");  // drops libcurl's default Accept header
  for (const std::string& line : extra_headers) headers = append(std::move(headers), line);
  // Every connection of this handle goes to exactly the checked host and port, whatever host
  // libcurl reads from an address: an empty source host and port match every request.
  const std::string bracketed = first.origin.host.find(':') != std::string::npos
                                    ? "[" + first.origin.host + "]"
                                    : first.origin.host;
  pinned->connect_to.reset(curl_slist_append(
      nullptr, ("::" + bracketed + ":" + std::to_string(first.origin.port)).c_str()));
  if (!pinned->connect_to) throw std::bad_alloc();
  pinned->ca_file = ctx.ca_file.string();
  const long timeout_ms = static_cast<long>(ctx.read_timeout.count());

  CURL* h = pinned->easy.get();
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_PROXY, "");  // an empty proxy also ignores the proxy variables
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_CONNECT_TO, pinned->connect_to.get());
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(h, CURLOPT_CAINFO, pinned->ca_file.c_str());
  curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);  // the given file only, no system folder
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, pinned->error_text);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  return pinned;
}

// Runs one request of `pinned` to `url` and throws what its failure means; the hop is the
// response as read.
void perform(Pinned& pinned, Hop& hop, const std::string& url) {
  CURL* h = pinned.easy.get();
  pinned.error_text[0] = '\0';
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &hop);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &hop);
  const CURLcode code = curl_easy_perform(h);

  if (hop.origin_changed) throw ValueError(kOriginChanged);
  if (hop.over_limit) throw ValueError(kTooLarge);
  if (hop.stalled) throw OsError(kTimedOut);
  if (hop.unclear_length) throw OsError(kUnclearLength);
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && hop.discarded)) {
    throw_transfer_error(code, pinned.error_text);
  }
}

}  // namespace

void check_final_origin(const Origin& requested, std::string_view final_url, long connected_port) {
  Origin reached;
  try {
    reached = origin(final_url);
  } catch (const ValueError&) {
    throw ValueError(kOriginChanged);
  }
  if (reached != requested || connected_port != requested.port) throw ValueError(kOriginChanged);
}

std::string fetch(const UpdateContext& ctx, std::string_view url, std::size_t maximum) {
  const UpdateUrl first = parse_update_url(url);  // the HTTPS rule, before any traffic
  const std::unique_ptr<Pinned> pinned = pinned_handle(ctx, first, {});
  curl_easy_setopt(pinned->easy.get(), CURLOPT_HTTPGET, 1L);

  std::map<std::string, int> visited;
  UpdateUrl current = first;
  TransferFloor floor(ctx.floor_bytes, ctx.floor_window, SteadyClock::now());
  for (;;) {
    Hop hop;
    hop.requested = &first.origin;
    hop.easy = pinned->easy.get();
    hop.cap = maximum + 1;
    hop.timeout = ctx.read_timeout;
    hop.floor = &floor;
    perform(*pinned, hop, current.request_url);

    if (hop.status >= 200 && hop.status <= 299) {
      if (!hop.headers_done) throw ValueError(kOriginChanged);
      return std::move(hop.body);
    }
    const bool followed =
        hop.status == 301 || hop.status == 302 || hop.status == 303 || hop.status == 307;
    if (!followed || hop.location.empty()) {
      throw HttpError(static_cast<int>(hop.status),
                      "Update server answered " + status_text(hop) + ".");
    }
    const std::string next_url = resolve(current.request_url, hop.location);
    const UpdateUrl next = parse_update_url(next_url);  // the HTTPS rule for the target
    if (next.origin != current.origin) throw ValueError(kCrossOrigin);
    // Counted after the origin check, as the standard redirect rule does: at most 4 visits of
    // one target and 10 different targets, whatever the order.
    const auto seen = visited.find(next_url);
    const int visits = seen == visited.end() ? 0 : seen->second;
    if (visits >= kMaxRepeats || visited.size() >= static_cast<std::size_t>(kMaxTargets)) {
      throw HttpError(static_cast<int>(hop.status),
                      "Update server redirected too often (" + status_text(hop) + ").");
    }
    visited[next_url] = visits + 1;
    current = next;
  }
}

int post_json(const UpdateContext& ctx, std::string_view url, std::string_view json,
              std::chrono::milliseconds total_timeout) {
  const UpdateUrl first = parse_update_url(url);  // the HTTPS rule, before any traffic
  const std::unique_ptr<Pinned> pinned =
      pinned_handle(ctx, first, {"Content-Type: application/json", "Expect:"});
  CURL* h = pinned->easy.get();
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, json.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json.size()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(total_timeout.count()));
  TransferFloor floor(ctx.floor_bytes, ctx.floor_window, SteadyClock::now());
  Hop hop;
  hop.requested = &first.origin;
  hop.easy = h;
  hop.keep_body = false;
  hop.timeout = ctx.read_timeout;
  hop.floor = &floor;
  perform(*pinned, hop, first.request_url);
  if (hop.status >= 200 && hop.status <= 299) {
    if (!hop.headers_done) throw ValueError(kOriginChanged);
    return static_cast<int>(hop.status);
  }
  // A redirect is a final answer here: a post is never sent on.
  throw HttpError(static_cast<int>(hop.status), "Server answered " + status_text(hop) + ".");
}

}  // namespace varn
