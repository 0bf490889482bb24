// Certificates made for one test run: a CA of its own and server certificates it signs, written
// as PEM files. Update and diagnostics tests trust only such a CA and never turn verification off.
//
//   TestCa ca(dir.path(), "main");
//   CertFiles server = ca.issue("server", {"localhost", "127.0.0.1"});
//   ctx.ca_file = ca.cert_file();
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace varn::testing {

struct CertFiles {
  std::filesystem::path cert;  // PEM certificate
  std::filesystem::path key;   // PEM private key (no pass phrase)
};

class TestCa {
 public:
  // A self-signed CA with an EC P-256 key, valid from a minute ago for one day; its certificate
  // goes to dir/<name>-ca.pem.
  TestCa(const std::filesystem::path& dir, const std::string& name);
  ~TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;

  const std::filesystem::path& cert_file() const { return cert_file_; }

  // A server certificate for these host names and IP addresses (subject alternative names),
  // signed by this CA, written to dir/<name>.pem and dir/<name>-key.pem.
  CertFiles issue(const std::string& name, const std::vector<std::string>& hosts) const;

 private:
  struct Keys;
  std::filesystem::path dir_;
  std::filesystem::path cert_file_;
  std::unique_ptr<Keys> keys_;
};

}  // namespace varn::testing
