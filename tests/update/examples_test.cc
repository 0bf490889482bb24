// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "update/case_fold.h"
#include "update/data_root.h"
#include "update/fetch.h"
#include "update/hand_off.h"
#include "update/install_files.h"
#include "update/install_native.h"
#include "update/json_bytes.h"
#include "update/native_feed.h"
#include "update/native_files.h"
#include "update/origin.h"
#include "update/release_files.h"
#include "update/sha256.h"
#include "update/transfer_floor.h"
#include "update/update_check.h"
#include "update/update_context.h"
#include "update/update_os.h"
#include "update/version.h"
#include "update/zip_reader.h"

namespace varn {
namespace {
// clang-format off

[[maybe_unused]] void case_fold_example() {
  // example: update/case_fold.h
  std::u32string folded = case_fold_full(U"Varnlo/STRASSE.dll");
  // folded == case_fold_full(U"varnlo/straße.dll"): "ß" folds to "ss"
  std::u32string lower = lower_full(U"KEY.PP\u212A");   // U"key.ppk": the Kelvin sign gives "k"
  // end example
}

[[maybe_unused]] void data_root_example(const UpdateContext& ctx, int argc, char** argv) {
  // example: update/data_root.h
  std::filesystem::path root = data_root();   // $LOCALAPPDATA/Varnlo, else ~/Varnlo
  // At a normal start of a compiled build, before any setting is read:
  std::filesystem::path settings = compiled_settings(ctx, {argv + 1, argv + argc});
  // settings == root / "settings" / "Varnlo Settings.json"; the other settings files beside it
  // end example
}

[[maybe_unused]] void fetch_example(const UpdateContext& ctx) {
  // example: update/fetch.h
  std::string feed = fetch(ctx, "https://updates.example.net/downloads/x.json", 16384);
  // end example
}

[[maybe_unused]] int hand_off_at_start_example(UpdateContext& ctx) {
  // example: update/hand_off.h
  // First thing at a normal start, before any window or thread exists:
  if (std::optional<int> status = hand_off_at_start(ctx)) return *status;   // 0: handed off
  // ctx.ca_file and SSL_CERT_FILE now name this release's "certs/cacert.pem".
  // end example
  return 1;
}

[[maybe_unused]] void restart_example(const UpdateContext& ctx) {
  // example: update/hand_off.h
  // The window's restart after an installed update:
  if (!start_installed_release(ctx)) { /* the updated release was not found */ }
  // end example
}

[[maybe_unused]] void install_files_example(const UpdateContext& ctx, const Json& entry) {
  // example: update/install_files.h
  // On the install worker, with the entry the update check returned:
  std::filesystem::path result = download_and_install(ctx, entry, ctx.program_folder);
  // folder release:   <program folder>/Varnlo Update Backups/20261227-011500-k3x_9q2a
  // compiled release: the installed release's main executable (download_native)
  // end example
}

[[maybe_unused]] void install_native_example(const UpdateContext& ctx, const Json& entry) {
  // example: update/install_native.h
  // On the install worker, with the entry the update check returned:
  std::filesystem::path exe = download_native(ctx, entry, ctx.target, ctx.version);
  // <root>/versions/windows-x64-1.19.23-0123456789abcdef/Varnlo.exe, and <root>/current.json:
  // {"version": "1.19.23", "target": "windows-x64", "directory": "windows-x64-1.19.23-0123..."}
  // end example
}

[[maybe_unused]] void json_bytes_example(const UpdateContext& ctx, const std::string& url) {
  // example: update/json_bytes.h
  Json feed = parse_json_bytes(fetch(ctx, url, 16384));
  // end example
}

[[maybe_unused]] void native_feed_example(const UpdateContext& ctx) {
  // example: update/native_feed.h
  std::string feed = native_feed(ctx, "windows-x64");
  // feed == "https://<host>/downloads/varnlo-native/windows-x64/latest.json"
  std::optional<Json> manifest = check_native_update(ctx, ctx.target, ctx.version);
  // end example
}

[[maybe_unused]] void native_files_example(const UpdateContext& ctx, std::string_view payload,
                                           const Json& manifest, const std::filesystem::path& app) {
  // example: update/native_files.h
  std::vector<NativeFile> files = native_files(ctx, payload, manifest);
  for (const NativeFile& f : files)
    write_file_mode(app / text_path(f.path), f.content, static_cast<unsigned>(f.mode));
  // end example
}

[[maybe_unused]] void origin_example(const std::string& url) {
  // example: update/origin.h
  Origin plain = origin("HTTPS://Example.COM/a?b");    // Origin{"example.com", 443}
  Origin other = origin("https://example.com:8443/");  // Origin{"example.com", 8443}
  origin("http://example.com/");        // throws ValueError (the HTTPS sentence)
  std::string handed = parse_update_url(url).request_url;   // "https://host:port/path?q"
  // end example
}

[[maybe_unused]] void release_files_example(std::string_view payload, const Json& entry) {
  // example: update/release_files.h
  std::vector<ReleaseFile> files = release_files(payload, entry);   // throws on any fault
  // end example
}

[[maybe_unused]] void sha256_example() {
  // example: update/sha256.h
  std::string digest = sha256_hex("abc");
  // digest == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
  // end example
}

[[maybe_unused]] void transfer_floor_example(TransferFloor::TimePoint start,
                                             TransferFloor::TimePoint now, std::size_t n) {
  // example: update/transfer_floor.h
  TransferFloor floor(1024, std::chrono::seconds(60), start);
  if (!floor.moved(n, now)) abort();   // n bytes arrived at `now`
  if (floor.starved(now)) abort();     // checked while nothing arrives, at least once a second
  // end example
}

[[maybe_unused]] void update_check_example(const UpdateContext& ctx) {
  // example: update/update_check.h
  std::optional<Json> entry = check_update(ctx);   // a newer release, or nullopt: current
  // A folder release (ctx.target empty) reads
  //   https://<host>/downloads/varnlo-updates/latest.json
  // and checks it with validate_manifest; a compiled release asks check_native_update.
  // end example
}

[[maybe_unused]] void update_context_example() {
  // example: update/update_context.h
  UpdateContext ctx;
  ctx.version = "1.19.22";                   // build constant
  ctx.target = "";                           // "" for a folder release, else "windows-x64"...
  ctx.update_host = "updates.example.net";   // build setting; "host" or "host:port"
  ctx.ca_file = "/etc/ssl/certs/ca-certificates.crt";
  std::optional<Json> entry = check_update(ctx);
  // end example
}

[[maybe_unused]] void update_os_example(const std::filesystem::path& backups,
                                        const std::string& name, const std::filesystem::path& app,
                                        const std::filesystem::path& settings,
                                        const std::filesystem::path& entry,
                                        std::string_view bytes) {
  // example: update/update_os.h
  if (!create_private_folder(backups / name)) { /* taken: draw another name */ }
  write_file_mode(app / "Varnlo.exe", bytes, 0755);
  if (!place_new_file(settings / "Varnlo Settings.json", bytes)) { /* already there */ }
  start_program({path_text(entry)});   // no shell, no search path, not waited for
  // end example
}

[[maybe_unused]] void version_example() {
  // example: update/version.h
  bool newer = version("1.19.22") < version("1.19.100");   // true: groups compare as numbers
  bool same = version("01.02.03") == version("1.2.3");     // true: leading zeros are allowed
  version(Json(1.19));                          // throws ValueError "Invalid release version."
  // end example
  static_cast<void>(newer);
  static_cast<void>(same);
}

[[maybe_unused]] void zip_reader_example(std::string_view payload, std::uint64_t cap) {
  // example: update/zip_reader.h
  ZipArchive zip(payload);                        // throws ValueError: not a ZIP, damaged
  for (std::size_t i = 0; i < zip.members().size(); ++i) {
    if (zip.members()[i].size > cap) throw ValueError("Too large.");   // declared, not read
    std::string bytes = zip.read(i);              // at most the declared size, CRC checked
  }
  // end example
}

// clang-format on
}  // namespace
}  // namespace varn
