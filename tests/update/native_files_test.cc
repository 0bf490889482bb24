#include "update/native_files.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/error.h"
#include "support/update/zip_builder.h"
#include "update/json_bytes.h"
#include "update/native_feed.h"
#include "update/sha256.h"
#include "update/zip_reader.h"

namespace varn {
namespace {

using testing::build_zip;
using testing::zip_file;
using testing::ZipEntry;

UpdateContext context() {
  UpdateContext ctx;
  ctx.version = "1.19.22";
  ctx.target = "windows-x64";
  ctx.update_host = "updates.test";
  return ctx;
}

// A compiled package: its files (the index lists each with its digest and mode) and the index
// member itself, which goes first in the archive.
struct Package {
  std::string target = "windows-x64";
  std::vector<ZipEntry> files;
  std::vector<int> modes;
  Json index;
  std::optional<std::string> index_text;  // instead of index.dump()
  std::optional<std::uint32_t> index_declared_size;
  bool with_index = true;

  void add(ZipEntry entry, int mode, bool listed = true) {
    if (listed) {
      index["files"][entry.name.size() > 7 ? entry.name.substr(7) : entry.name] = {
          {"mode", mode}, {"sha256", sha256_hex(entry.data)}};
    }
    files.push_back(std::move(entry));
    modes.push_back(mode);
  }

  std::string bytes() const {
    std::vector<ZipEntry> entries;
    if (with_index) {
      ZipEntry index_entry = zip_file("Varnlo/release.json", index_text.value_or(index.dump()));
      index_entry.size = index_declared_size;
      entries.push_back(index_entry.deflated());
    }
    entries.insert(entries.end(), files.begin(), files.end());
    return build_zip(entries);
  }
};

Package windows_package() {
  Package p;
  p.index = {{"files", Json::object()}, {"version", "1.19.23"}, {"target", "windows-x64"}};
  p.add(zip_file("Varnlo/Varnlo.exe", "MZ\x90\x00 program").deflated(), 493);
  p.add(zip_file("Varnlo/lib/core.dll", "MZ library"), 420);
  p.add(zip_file("Varnlo/certs/cacert.pem", "-----BEGIN CERTIFICATE-----"), 420);
  return p;
}

Json manifest_for(const std::string& payload, const std::string& target = "windows-x64") {
  return Json{{"app", "Varnlo"},
              {"format", kNativeFormat},
              {"target", target},
              {"version", "1.19.23"},
              {"url", native_package_url(context(), target, "1.19.23")},
              {"sha256", sha256_hex(payload)},
              {"size", payload.size()}};
}

// The verified paths, or the text of what was thrown.
std::string verify(const std::string& payload, const Json& manifest) {
  try {
    std::string paths;
    for (const NativeFile& f : native_files(context(), payload, manifest)) paths += f.path + ";";
    return paths;
  } catch (const ValueError& e) {
    return e.what();
  }
}
std::string verify(const Package& p) {
  const std::string payload = p.bytes();
  return verify(payload, manifest_for(payload, p.target));
}

const std::string kBase = "Varnlo.exe;lib/core.dll;certs/cacert.pem;";

TEST(ExecutableRelative, NamesTheMainExecutable) {
  EXPECT_EQ(executable_relative("windows-x64"), "Varnlo.exe");
  EXPECT_EQ(executable_relative("macos-arm64"), "Varnlo.app/Contents/MacOS/Varnlo");
  EXPECT_EQ(executable_relative("anything"), "Varnlo.app/Contents/MacOS/Varnlo");
}

TEST(NativeFiles, ReturnsContentsAndModesInIndexOrder) {
  Package p = windows_package();
  std::swap(p.files[0], p.files[2]);  // archive order differs from the index's
  const std::string payload = p.bytes();
  const auto files = native_files(context(), payload, manifest_for(payload));
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], (NativeFile{"Varnlo.exe", "MZ\x90\x00 program", 493}));
  EXPECT_EQ(files[1], (NativeFile{"lib/core.dll", "MZ library", 420}));
  EXPECT_EQ(files[2].path, "certs/cacert.pem");
}

TEST(NativeFiles, ThePackageMustBeTheAnnouncedOne) {
  const std::string payload = windows_package().bytes();
  EXPECT_EQ(verify(payload + "x", manifest_for(payload)), kNativeMismatch);
  std::string changed = payload;
  changed[changed.size() / 2] ^= 1;
  EXPECT_EQ(verify(changed, manifest_for(payload)), kNativeMismatch);
  // Both before the archive is opened.
  EXPECT_EQ(verify("not a zip", manifest_for(payload)), kNativeMismatch);
  EXPECT_EQ(verify("not a zip", manifest_for("not a zip")), kNotZip);
  // The manifest is checked again first.
  Json wrong = manifest_for(payload);
  wrong["format"] = "other";
  EXPECT_EQ(verify(payload, wrong), kWrongPlatform);
  Json unsupported = manifest_for(payload);
  unsupported["target"] = "linux-x64";
  EXPECT_EQ(verify(payload, unsupported), kUnsupportedPlatform);
  EXPECT_EQ(verify(payload, Json::array()), kInvalidNativeManifest);
}

TEST(NativeFiles, EveryRuleHasItsSentence) {
  struct Row {
    std::string what;
    std::function<void(Package&)> change;
    std::string expected;
  };
  const auto member = [](const char* name, int mode = 420) {
    return [name, mode](Package& p) { p.add(zip_file(name, "data"), mode); };
  };
  const auto utf8_member = [](const char* name) {
    return [name](Package& p) { p.add(zip_file(name, "data").utf8(), 420); };
  };
  const auto passes = [](const char* name) { return kBase + std::string(name).substr(7) + ";"; };
  std::vector<Row> rows = {
      {"valid", [](Package&) {}, kBase},
      {"A.dll and a.dll",
       [](Package& p) {
         p.add(zip_file("Varnlo/A.dll", "1"), 420);
         p.add(zip_file("Varnlo/a.dll", "2"), 420);
       },
       kDuplicatePaths},
      {"full case folding: STRASSE and straße",
       [](Package& p) {
         p.add(zip_file("Varnlo/STRASSE", "1"), 420);
         p.add(zip_file("Varnlo/stra\xC3\x9F"
                        "e",
                        "2")
                   .utf8(),
               420);
       },
       kDuplicatePaths},
      {"code page 437 and UTF-8 names of one letter",
       [](Package& p) {
         p.add(zip_file("Varnlo/\x81.txt", "1"), 420, false);      // "ü" in code page 437
         p.add(zip_file("Varnlo/\xC3\x9C.txt", "2").utf8(), 420);  // "Ü"
       },
       kDuplicatePaths},
      {"a member declaring MAX_ARCHIVE + 1 bytes",
       [](Package& p) { p.files[1].declared_size(268435457); }, kNativeTooLarge},
      {"declared sizes adding up to MAX_EXPANDED + 1",
       [](Package& p) {
         for (int i = 0; i < 4; ++i) {
           p.add(zip_file("Varnlo/big" + std::to_string(i), "x").declared_size(268435456), 420);
         }
         p.files[1].declared_size(static_cast<std::uint32_t>(p.files[1].data.size()) + 1);
       },
       kNativeTooLarge},
      {"a member of exactly MAX_ARCHIVE passes the size test",
       [](Package& p) {
         p.files[1].declared_size(268435456);
         p.add(zip_file("Varnlo//x", "x"), 420);
       },
       kUnsafePath},
      {"a directory entry", member("Varnlo/lib/"), kUnsafePath},
      {"a leading slash", member("/Varnlo/x"), kUnsafePath},
      {"an empty part", member("Varnlo//x"), kUnsafePath},
      {"a part .", member("Varnlo/./x"), kUnsafePath},
      {"a part ..", member("Varnlo/../x"), kUnsafePath},
      {"a part ending in a dot", member("Varnlo/x."), kUnsafePath},
      {"a part ending in a space", member("Varnlo/lib /x"), kUnsafePath},
      {"a backslash", member("Varnlo/lib\\x"), kUnsafePath},
      {"a colon", member("Varnlo/c:x"), kUnsafePath},
      {"another first part", member("Other/x"), kUnsafePath},
      {"the first part in lower case", member("varnlo/x"), kUnsafePath},
      {"the first part in capitals", member("VARNLO/x"), kUnsafePath},
      {"Varnlo alone", member("Varnlo"), kUnsafePath},
      {"con.txt", member("Varnlo/con.txt"), kReservedPath},
      {"Lpt9.log", member("Varnlo/Lpt9.log"), kReservedPath},
      {"aux", member("Varnlo/aux"), kReservedPath},
      {"LPT0", member("Varnlo/LPT0"), kReservedPath},
      {"com0.dll", member("Varnlo/com0.dll"), kReservedPath},
      {"a folder NUL", member("Varnlo/NUL/x.dll"), kReservedPath},
      {"COM1 superscript one", utf8_member("Varnlo/COM\xC2\xB9.dll"), kReservedPath},
      {"LPT superscript three", utf8_member("Varnlo/lib/lpt\xC2\xB3"), kReservedPath},
      {"LPT superscript two in code page 437",
       [](Package& p) { p.add(zip_file("Varnlo/LPT\xFD.txt", "data"), 420, false); },
       kReservedPath},
      {"CONIN$", member("Varnlo/CONIN$"), kReservedPath},
      {"conout$.log", member("Varnlo/conout$.log"), kReservedPath},
      {"a space before the dot", member("Varnlo/con .txt"), kReservedPath},
      {"spaces before the dot in a folder", member("Varnlo/Aux  .d/x.dll"), kReservedPath},
      {"COM superscript four is no device", utf8_member("Varnlo/COM\xE2\x81\xB4"),
       passes("Varnlo/COM\xE2\x81\xB4")},
      {"CONIN without the dollar", member("Varnlo/CONIN"), passes("Varnlo/CONIN")},
      {"a short name", member("Varnlo/VARNLO~1.EXE"), kUnsafePath},
      {"a short folder name", member("Varnlo/lib/PROGRA~2/x.dll"), kUnsafePath},
      {"a short name without a dot", member("Varnlo/NOTES~12"), kUnsafePath},
      {"a short name is unsafe before it is reserved", member("Varnlo/CON~1.txt"), kUnsafePath},
      {"a tilde and no digit", member("Varnlo/notes~draft.txt"), passes("Varnlo/notes~draft.txt")},
      {"a tilde at the end of the stem", member("Varnlo/notes~.txt"), passes("Varnlo/notes~.txt")},
      {"a tilde and a digit after the dot", member("Varnlo/notes.txt~1"),
       passes("Varnlo/notes.txt~1")},
      {"a zero byte that would cut the path at Varnlo.exe",
       [](Package& p) {
         p.add(zip_file(std::string("Varnlo/Varnlo.exe\0.txt", 22), "not a program"), 493);
       },
       kZipNameControl},
      {"COM10.dll", member("Varnlo/COM10.dll"), passes("Varnlo/COM10.dll")},
      {"console.txt", member("Varnlo/console.txt"), passes("Varnlo/console.txt")},
      {"a symbolic link", [](Package& p) { p.files[1].mode(0120777); }, kLinksDevices},
      {"a character device", [](Package& p) { p.files[1].mode(0020666); }, kLinksDevices},
      {"a directory mode", [](Package& p) { p.files[1].mode(0040755); }, kLinksDevices},
      {"a regular file's mode", [](Package& p) { p.files[1].mode(0100644); }, kBase},
      {"source ending in capitals", member("Varnlo/main.CC"), kPrivateData},
      {"a header", member("Varnlo/include/api.h"), kPrivateData},
      {"an object file", member("Varnlo/core.o"), kPrivateData},
      {"notes.jsonl", member("Varnlo/notes.jsonl"), kPrivateData},
      {"key.ppk", member("Varnlo/key.ppk"), kPrivateData},
      {"key.pp with the Kelvin sign",
       [](Package& p) { p.add(zip_file("Varnlo/key.pp\xE2\x84\xAA", "k").utf8(), 420); },
       kPrivateData},
      {"server.pem", member("Varnlo/server.pem"), kPrivateData},
      {"a settings file", member("Varnlo/Varnlo Settings.json"), kPrivateData},
      {"cacert.pem in another folder", member("Varnlo/lib/cacert.pem"), kPrivateData},
      {"the bundle's name in capitals", member("Varnlo/sub/certs/CACERT.pem"), kPrivateData},
      {"the bundle folder deeper down", member("Varnlo/sub/certs/cacert.pem"),
       passes("Varnlo/sub/certs/cacert.pem")},
      {"the tests run member by member",
       [](Package& p) {
         p.files[0].mode(0120777);
         p.files[1].name = "Varnlo/../x";
       },
       kLinksDevices},
      {"no file index", [](Package& p) { p.with_index = false; }, kMissingIndex},
      {"an index declaring 2097153 bytes", [](Package& p) { p.index_declared_size = 2097153; },
       kIndexTooLarge},
      {"an index of exactly 2097152 bytes",
       [](Package& p) {
         std::string text = p.index.dump();
         text.append(2097152 - text.size(), ' ');
         p.index_text = text;
       },
       kBase},
      {"an index that is not JSON", [](Package& p) { p.index_text = "{\"files\": "; }, kNotJson},
      {"the same version written otherwise", [](Package& p) { p.index["version"] = "1.19.023"; },
       kIndexVersion},
      {"a version number", [](Package& p) { p.index["version"] = 1.19; }, kIndexVersion},
      {"another target", [](Package& p) { p.index["target"] = "macos-x64"; }, kIndexVersion},
      {"a fourth key", [](Package& p) { p.index["notes"] = ""; }, kIndexVersion},
      {"an array", [](Package& p) { p.index = Json::array({p.index}); }, kIndexVersion},
      {"a listed file missing",
       [](Package& p) {
         p.index["files"]["gone.dll"] = {{"mode", 420}, {"sha256", ""}};
       },
       kIndexMismatch},
      {"a member not listed", [](Package& p) { p.add(zip_file("Varnlo/x.dll", "x"), 420, false); },
       kIndexMismatch},
      {"files as an array", [](Package& p) { p.index["files"] = Json::array(); }, kIndexMismatch},
      {"mode 511", [](Package& p) { p.index["files"]["lib/core.dll"]["mode"] = 511; },
       kInvalidMetadata},
      {"mode as text", [](Package& p) { p.index["files"]["lib/core.dll"]["mode"] = "493"; },
       kInvalidMetadata},
      {"mode 420.0", [](Package& p) { p.index["files"]["lib/core.dll"]["mode"] = 420.0; },
       kInvalidMetadata},
      {"a third key", [](Package& p) { p.index["files"]["lib/core.dll"]["size"] = 10; },
       kInvalidMetadata},
      {"a digest in capitals",
       [](Package& p) {
         std::string digest = p.index["files"]["lib/core.dll"]["sha256"];
         for (char& c : digest) c = static_cast<char>(std::toupper(c));
         p.index["files"]["lib/core.dll"]["sha256"] = digest;
       },
       kFileChecksum},
      {"another digest",
       [](Package& p) { p.index["files"]["lib/core.dll"]["sha256"] = sha256_hex("other"); },
       kFileChecksum},
      {"a damaged member", [](Package& p) { p.files[1].declared_crc(1); }, kZipCrc},
      {"the executable with mode 420",
       [](Package& p) { p.index["files"]["Varnlo.exe"]["mode"] = 420; }, kMissingExecutable},
      {"no executable",
       [](Package& p) {
         p.files.erase(p.files.begin());
         p.index["files"].erase("Varnlo.exe");
       },
       kMissingExecutable},
      {"an executable that is no Windows program",
       [](Package& p) {
         p.files[0].data =
             "\x7F"
             "ELF";
         p.index["files"]["Varnlo.exe"]["sha256"] = sha256_hex(p.files[0].data);
       },
       kNotWindowsExecutable},
  };
  for (const Row& row : rows) {
    Package p = windows_package();
    row.change(p);
    EXPECT_EQ(verify(p), row.expected) << row.what;
  }
}

TEST(NativeFiles, MemberCountLimit) {
  for (const std::size_t members : {15000u, 15001u}) {
    Package p = windows_package();
    while (p.files.size() + 1 < members) {
      p.files.push_back(zip_file("Varnlo/f/" + std::to_string(p.files.size()), ""));
    }
    // A later rule speaks when the count passes.
    p.files[1].declared_size(268435457);
    EXPECT_EQ(verify(p), members == 15000 ? kNativeTooLarge : kDuplicatePaths) << members;
  }
}

TEST(NativeFiles, MacExecutables) {
  for (const auto& [magic, expected] : std::initializer_list<std::pair<std::string, std::string>>{
           {"\xCF\xFA\xED\xFE", "ok"},
           {"\xFE\xED\xFA\xCF", "ok"},
           {"\xCA\xFE\xBA\xBE", "ok"},
           {"MZ\x90\x00", kNotMacExecutable},
           {"\xCF\xFA\xED", kNotMacExecutable}}) {
    Package p;
    p.target = "macos-arm64";
    p.index = {{"files", Json::object()}, {"version", "1.19.23"}, {"target", "macos-arm64"}};
    p.add(zip_file("Varnlo/Varnlo.app/Contents/MacOS/Varnlo", magic), 493);
    const std::string result = verify(p);
    EXPECT_EQ(result == "Varnlo.app/Contents/MacOS/Varnlo;" ? "ok" : result, expected);
  }
}

}  // namespace
}  // namespace varn
