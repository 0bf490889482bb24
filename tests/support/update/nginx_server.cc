#include "support/update/nginx_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace varn::testing {
namespace {

using namespace std::chrono_literals;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port that was free a moment ago. Another process may take it before nginx binds it; the
// start then fails with "Address already in use" and is tried again with new ports.
int free_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) throw std::runtime_error("socket");
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(s);
    throw std::runtime_error("no free port");
  }
  ::close(s);
  return ntohs(address.sin_port);
}

bool accepts_connections(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(port);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return ok;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string nginx_program() {
  for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return "nginx";
}

void write_config(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

NginxServer::NginxServer(const std::filesystem::path& dir, std::vector<NginxSite> sites)
    : dir_(std::filesystem::absolute(dir)), root_(dir_ / "www"), sites_(std::move(sites)) {
  std::filesystem::create_directories(root_);
  std::filesystem::create_directories(dir_ / "tmp");
  for (int attempt = 0;; ++attempt) {
    try {
      start_once();
      return;
    } catch (const std::exception&) {
      if (attempt >= 4) throw;
    }
  }
}

NginxServer::~NginxServer() { stop(); }

void NginxServer::start_once() {
  ports_.clear();
  for (std::size_t i = 0; i < sites_.size(); ++i) ports_.push_back(free_port());
  const std::string d = dir_.string();
  std::string config =
      "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;\n"
      "daemon off;\nmaster_process off;\nworker_processes 1;\n"
      "pid " +
      d + "/nginx.pid;\nerror_log " + d +
      "/error.log warn;\n"
      "events { worker_connections 64; }\n"
      "http {\n"
      "  log_format trace '$request_uri|$http_user_agent|$http_cache_control|$http_accept|"
      "$http_host|$status';\n"
      "  access_log " +
      d +
      "/access.log trace;\n"
      "  client_body_temp_path " +
      d + "/tmp/body;\n  proxy_temp_path " + d +
      "/tmp/proxy;\n"
      "  fastcgi_temp_path " +
      d + "/tmp/fastcgi;\n  uwsgi_temp_path " + d +
      "/tmp/uwsgi;\n"
      "  scgi_temp_path " +
      d +
      "/tmp/scgi;\n"
      "  default_type application/octet-stream;\n  absolute_redirect off;\n"
      "  keepalive_timeout 5s;\n";
  for (std::size_t i = 0; i < sites_.size(); ++i) {
    std::string directives = sites_[i].directives;
    for (std::size_t j = 0; j < ports_.size(); ++j) {
      replace_all(directives, "${PORT" + std::to_string(j) + "}", std::to_string(ports_[j]));
    }
    replace_all(directives, "${ROOT}", root_.string());
    config += "  server {\n    listen 127.0.0.1:" + std::to_string(ports_[i]) + " ssl;\n" +
              "    server_name localhost 127.0.0.1;\n" + "    ssl_certificate " +
              sites_[i].cert.cert.string() + ";\n" + "    ssl_certificate_key " +
              sites_[i].cert.key.string() + ";\n" + "    root " + root_.string() + ";\n    " +
              directives + "\n  }\n";
  }
  config += "}\n";
  write_config(dir_ / "nginx.conf", config);
  std::filesystem::remove(dir_ / "error.log");

  const std::string program = nginx_program();
  const std::string conf = (dir_ / "nginx.conf").string();
  const std::string error_log = (dir_ / "error.log").string();
  const std::string out_log = (dir_ / "stderr.log").string();
  std::vector<std::string> args = {program, "-p", d + "/", "-e", error_log, "-c", conf};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start nginx");
  }

  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("nginx ended at start: " + read_text(dir_ / "error.log") +
                               read_text(out_log));
    }
    bool ready = true;
    for (int port : ports_) ready = ready && accepts_connections(port);
    if (ready) return;
    std::this_thread::sleep_for(10ms);
  }
  stop();
  throw std::runtime_error("nginx did not start listening");
}

void NginxServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  pid_ = -1;
}

std::string NginxServer::url(std::size_t site, const std::string& path,
                             const std::string& host) const {
  return "https://" + host + ":" + std::to_string(port(site)) + path;
}

std::vector<LoggedRequest> NginxServer::requests(std::size_t at_least) const {
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  for (;;) {
    std::vector<LoggedRequest> parsed;
    std::istringstream lines(read_text(dir_ / "access.log"));
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream in(line);
      for (std::string field; std::getline(in, field, '|');) fields.push_back(field);
      if (fields.size() != 6) continue;
      for (std::string& f : fields) {
        if (f == "-") f.clear();
      }
      parsed.push_back(
          {fields[0], fields[1], fields[2], fields[3], fields[4], std::atoi(fields[5].c_str())});
    }
    if (parsed.size() >= at_least || std::chrono::steady_clock::now() > deadline) return parsed;
    std::this_thread::sleep_for(10ms);
  }
}

PlainListener::PlainListener() {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket_, 16) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot open a plain listener");
  }
  port_ = ntohs(address.sin_port);
}

PlainListener::~PlainListener() { ::close(socket_); }

int PlainListener::connections() {
  for (;;) {
    const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return accepted_;
    ::close(client);
    ++accepted_;
  }
}

RefusingPort::RefusingPort() {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a refusing port");
  }
  port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() { ::close(socket_); }

}  // namespace varn::testing
