#include "support/update/packages.h"

#include <csignal>
#include <stdexcept>

#include "support/update/zip_builder.h"
#include "update/native_feed.h"
#include "update/native_files.h"
#include "update/release_files.h"
#include "update/sha256.h"
#include "update/zip_reader.h"

namespace varn::testing {

std::vector<PackageFile> windows_files() {
  return {{"Varnlo.exe", std::string("MZ\x90\x00 program", 12), 493},
          {"lib/core.dll", "MZ library", 420},
          {"certs/cacert.pem", "-----BEGIN CERTIFICATE-----\n", 420}};
}

std::string compiled_package(const std::vector<PackageFile>& files, const std::string& version,
                             const std::string& target, bool stored) {
  Json index = {{"files", Json::object()}, {"version", version}, {"target", target}};
  for (const PackageFile& f : files) {
    index["files"][f.path] = {{"mode", f.mode}, {"sha256", sha256_hex(f.content)}};
  }
  std::vector<ZipEntry> entries = {zip_file("Varnlo/release.json", index.dump()).deflated()};
  for (const PackageFile& f : files) {
    ZipEntry entry = zip_file("Varnlo/" + f.path, f.content);
    entry.utf8_flag = f.utf8_name;
    entries.push_back(stored ? entry : entry.deflated());
  }
  return build_zip(entries);
}

Json compiled_entry(const UpdateContext& ctx, const std::string& payload,
                    const std::string& version, const std::string& target) {
  return Json{{"app", "Varnlo"},
              {"format", kNativeFormat},
              {"target", target},
              {"version", version},
              {"url", native_package_url(ctx, target, version)},
              {"sha256", sha256_hex(payload)},
              {"size", payload.size()}};
}

std::vector<RefusedName> refused_names() {
  return {
      {std::string("Varnlo.exe\0.txt", 15), false, kZipNameControl, true},
      {"lib/a\x01.dll", true, kZipNameControl, true},
      {"lib/a\x7F.dll", false, kZipNameControl, true},
      {"COM\xC2\xB9.dll", true, kReservedPath, false},  // superscript one
      {"lib/LPT\xC2\xB3", true, kReservedPath, false},  // superscript three
      {"CONIN$", false, kReservedPath, false},
      {"conout$.log", false, kReservedPath, false},
      {"con .txt", false, kReservedPath, false},
      {"VARNLO~1.EXE", false, kUnsafePath, false},
      {"lib/PROGRA~2/x.dll", false, kUnsafePath, false},
  };
}

std::vector<std::string> accepted_lookalike_names() { return {"notes~draft.txt", "COM10.dll"}; }

std::string folder_program(const std::string& version) {
  return std::string(host_executable_signature()) + std::string(60, '\x01') +
         std::string("\0VARNLO-VERSION=", 16) + version + std::string(1, '\0') + "tail";
}

std::string folder_package(const std::string& version, const std::vector<ZipEntry>& extra) {
  std::vector<ZipEntry> entries = {
      zip_file("Varnlo/varnlo", folder_program(version)).deflated(),
      zip_file("Varnlo/Start Varnlo.cmd", "@start varnlo\r\n" + version),
      zip_file("Varnlo/Varnlo Instructions.txt", "Read me.\n" + version)};
  entries.insert(entries.end(), extra.begin(), extra.end());
  return build_zip(entries);
}

Json folder_entry(const std::string& payload, const std::string& version, const std::string& url) {
  return Json{{"app", "Varnlo"},
              {"version", version},
              {"url", url},
              {"sha256", sha256_hex(payload)},
              {"size", payload.size()}};
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit");
  saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lowered = saved_;
  lowered.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("setrlimit");
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, saved_handler_);
}

}  // namespace varn::testing
