#include "update/origin.h"

#include <curl/curl.h>

#include <memory>

#include "core/error.h"

namespace varn {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = to_lower(c);
  return out;
}

// A DNS name or dotted IPv4 address: letters, digits, "-", "_" and ".". Nothing that an IDN
// conversion could turn into another name, no percent escapes, no zone identifiers.
bool is_plain_host(std::string_view host) {
  if (host.empty()) return false;
  for (char c : host) {
    if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

bool is_ipv6_literal(std::string_view inner) {
  if (inner.empty()) return false;
  for (char c : inner) {
    const bool hex = is_digit(c) || (to_lower(c) >= 'a' && to_lower(c) <= 'f');
    if (!hex && c != ':' && c != '.') return false;
  }
  return inner.find(':') != std::string_view::npos;
}

struct CurlUrlDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

// libcurl's reading of the rebuilt address must name the same host and port as ours: the client
// connects where libcurl thinks the address points, and the certificate is checked against
// libcurl's host, so any disagreement between the two parsers is refused.
bool curl_agrees(const std::string& url, const Origin& expected) {
  std::unique_ptr<CURLU, CurlUrlDeleter> handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return false;
  }
  char* host = nullptr;
  char* port = nullptr;
  bool same = false;
  if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(handle.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    std::string curl_host = lower(host);
    if (curl_host.size() >= 2 && curl_host.front() == '[' && curl_host.back() == ']') {
      curl_host = curl_host.substr(1, curl_host.size() - 2);
    }
    same = curl_host == expected.host && std::string(port) == std::to_string(expected.port);
  }
  curl_free(host);
  curl_free(port);
  return same;
}

}  // namespace

UpdateUrl parse_update_url(std::string_view url) {
  // Only printable ASCII: a space, a control character or a byte above 0x7F is read differently
  // by different URL parsers (some strip them, some escape them, some stop at them).
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) throw ValueError(kHttpsRule);
  }

  // scheme ":" ["//" authority] path ["?" query] ["#" fragment]
  std::string_view scheme;
  std::string_view rest = url;
  if (const auto colon = url.find(':');
      colon != std::string_view::npos && colon > 0 && is_alpha(url[0])) {
    bool valid = true;
    for (char c : url.substr(0, colon)) {
      valid = valid && (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.');
    }
    if (valid) {
      scheme = url.substr(0, colon);
      rest = url.substr(colon + 1);
    }
  }
  std::string_view fragment;
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  std::string_view authority;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto end = rest.find_first_of("/?");
    authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  }
  const std::string_view path_and_query = rest;

  std::string_view userinfo;
  std::string_view host_port = authority;
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    userinfo = authority.substr(0, at);
    host_port = authority.substr(at + 1);
  }
  std::string_view user = userinfo;
  std::string_view password;
  if (const auto colon = userinfo.find(':'); colon != std::string_view::npos) {
    user = userinfo.substr(0, colon);
    password = userinfo.substr(colon + 1);
  }
  std::string_view host = host_port;
  std::string_view port_text;
  bool bracketed = false;
  if (host_port.starts_with("[")) {
    const auto close = host_port.find(']');
    if (close == std::string_view::npos) throw ValueError(kHttpsRule);
    host = host_port.substr(1, close - 1);
    bracketed = true;
    const auto after = host_port.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') throw ValueError(kHttpsRule);
      port_text = after.substr(1);
    }
  } else if (const auto colon = host_port.find(':'); colon != std::string_view::npos) {
    host = host_port.substr(0, colon);
    port_text = host_port.substr(colon + 1);
  }

  if (lower(scheme) != "https") throw ValueError(kHttpsRule);
  if (host.empty()) throw ValueError(kHttpsRule);
  if (!user.empty()) throw ValueError(kHttpsRule);
  if (!password.empty()) throw ValueError(kHttpsRule);
  if (!fragment.empty()) throw ValueError(kHttpsRule);

  if (bracketed ? !is_ipv6_literal(host) : !is_plain_host(host)) throw ValueError(kHttpsRule);

  int port = 0;
  if (port_text.size() > 5) throw ValueError(kBadPort);
  for (char c : port_text) {
    if (!is_digit(c)) throw ValueError(kBadPort);
    port = port * 10 + (c - '0');
  }
  if (port > 65535) throw ValueError(kBadPort);
  if (port == 0) port = 443;

  UpdateUrl parsed;
  parsed.origin.host = lower(host);
  parsed.origin.port = port;
  const std::string authority_text =
      bracketed ? "[" + parsed.origin.host + "]" : parsed.origin.host;
  parsed.request_url = "https://" + authority_text + ":" + std::to_string(port);
  parsed.request_url += path_and_query.empty() || path_and_query[0] != '/' ? "/" : "";
  parsed.request_url += path_and_query;
  if (!curl_agrees(parsed.request_url, parsed.origin)) throw ValueError(kHttpsRule);
  return parsed;
}

Origin origin(std::string_view url) { return parse_update_url(url).origin; }

}  // namespace varn
