#include "update/release_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "core/error.h"
#include "support/update/zip_builder.h"
#include "update/sha256.h"
#include "update/zip_reader.h"

namespace varn {
namespace {

using testing::build_zip;
using testing::zip_file;
using testing::ZipEntry;

std::string program(const std::string& markers) {
  return std::string(host_executable_signature()) + std::string(60, '\x01') + markers + "tail";
}
std::string marker(const std::string& text) {
  return std::string("\0VARNLO-VERSION=", 16) + text + std::string(1, '\0');
}

std::vector<ZipEntry> release() {
  return {zip_file("Varnlo/varnlo", program(marker("1.19.23"))).deflated(),
          zip_file("Varnlo/Start Varnlo.cmd", "@start varnlo\r\n"),
          zip_file("Varnlo/Varnlo Instructions.txt", "Read me.\n").deflated()};
}

Json manifest_for(const std::string& payload) {
  return Json{{"app", "Varnlo"},
              {"version", "1.19.23"},
              {"url", "https://updates.test/p.zip"},
              {"sha256", sha256_hex(payload)},
              {"size", payload.size()}};
}

// The file names release_files returns, or the text of what it threw.
std::string verify(const std::string& payload, const Json& manifest) {
  try {
    std::string names;
    for (const ReleaseFile& f : release_files(payload, manifest)) names += f.name + ";";
    return names;
  } catch (const ValueError& e) {
    return e.what();
  }
}
std::string verify(const std::vector<ZipEntry>& entries) {
  const std::string payload = build_zip(entries);
  return verify(payload, manifest_for(payload));
}

const std::string kAll = "varnlo;Start Varnlo.cmd;Varnlo Instructions.txt;";

TEST(ReleaseFiles, ReturnsTheFilesInArchiveOrder) {
  const std::string payload = build_zip(release());
  const auto files = release_files(payload, manifest_for(payload));
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], (ReleaseFile{"varnlo", program(marker("1.19.23"))}));
  EXPECT_EQ(files[1], (ReleaseFile{"Start Varnlo.cmd", "@start varnlo\r\n"}));
  auto reordered = release();
  std::swap(reordered[0], reordered[2]);
  EXPECT_EQ(verify(reordered), "Varnlo Instructions.txt;Start Varnlo.cmd;varnlo;");
}

TEST(ReleaseFiles, ThePackageMustBeTheAnnouncedOne) {
  const std::string payload = build_zip(release());
  Json upper = manifest_for(payload);
  std::string digest = upper["sha256"];
  for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  upper["sha256"] = digest;
  EXPECT_EQ(verify(payload, upper), kAll);
  std::string changed = payload;
  changed[changed.size() / 2] ^= 1;  // the same length, one byte different
  EXPECT_EQ(verify(changed, manifest_for(payload)), kPackageMismatch);
  EXPECT_EQ(verify(payload + "x", manifest_for(payload)), kPackageMismatch);
  Json other_size = manifest_for(payload);
  other_size["size"] = payload.size() - 1;
  EXPECT_EQ(verify(payload, other_size), kPackageMismatch);
}

TEST(ReleaseFiles, EveryRuleHasItsSentence) {
  struct Row {
    const char* what;
    std::function<void(std::vector<ZipEntry>&)> change;
    std::string expected;
  };
  const auto zeros = [](std::size_t n) { return std::string(n, '\0'); };
  const Row rows[] = {
      {"valid", [](auto&) {}, kAll},
      {"a folder entry beside the files", [](auto& e) { e.push_back(zip_file("Varnlo/", "")); },
       kUnexpectedFiles},
      {"folder in lower case", [](auto& e) { e[1].name = "varnlo/Start Varnlo.cmd"; },
       kUnexpectedFiles},
      {"instructions missing", [](auto& e) { e.pop_back(); }, kUnexpectedFiles},
      {"the program twice instead of the instructions", [](auto& e) { e[2] = e[0]; },
       kUnexpectedFiles},
      {"a misspelt name", [](auto& e) { e[1].name = "Varnlo/Start varnlo.cmd"; }, kUnexpectedFiles},
      {"a member of exactly 1 MiB",
       [&](auto& e) { e[2] = zip_file(e[2].name, zeros(1048576)).deflated(); }, kAll},
      {"1 MiB + 1, last, after the others were read",
       [&](auto& e) { e[2] = zip_file(e[2].name, zeros(1048577)).deflated(); }, kOversized},
      {"a declared size of 1 MiB + 1", [](auto& e) { e[1].declared_size(1048577); }, kOversized},
      {"the program may hold 5 MiB",
       [&](auto& e) {
         e[0] = zip_file(e[0].name, program(marker("1.19.23")) + zeros(5242880 - 101)).deflated();
       },
       kAll},
      {"but not 5 MiB + 1", [](auto& e) { e[0].declared_size(5242881); }, kOversized},
      {"a symbolic link", [](auto& e) { e[1].mode(0120777); }, kOversized},
      {"a regular file's mode", [](auto& e) { e[1].mode(0100755); }, kAll},
      {"text files are not decoded", [](auto& e) { e[1].data = "\xFF\xFE\x00\xC3("; }, kAll},
      {"a program of another system",
       [](auto& e) { e[0].data = "#!/bin/sh\n" + marker("1.19.23"); }, kNotAProgram},
      {"an empty program", [](auto& e) { e[0].data = ""; }, kNotAProgram},
      {"the program is checked before a later member is read",
       [](auto& e) {
         e[0].data = "MZ" + e[0].data;
         e[1].declared_crc(7);
       },
       host_executable_signature() == "MZ" ? std::string(kZipCrc) : std::string(kNotAProgram)},
      {"a damaged member", [](auto& e) { e[2].declared_crc(7); }, kZipCrc},
      {"an encrypted member", [](auto& e) { e[2].encrypted(); }, kZipEncrypted},
      {"an unknown method", [](auto& e) { e[1].with_method(12); }, kZipMethod},
      {"a local name that differs", [](auto& e) { e[1].local("Varnlo/Other.cmd"); }, kZipLocalName},
      {"no marker", [](auto& e) { e[0].data = program(""); }, kVersionDiffers},
      {"two equal markers",
       [&](auto& e) { e[0].data = program(marker("1.19.23") + marker("1.19.23")); },
       kVersionDiffers},
      {"another version", [&](auto& e) { e[0].data = program(marker("1.19.24")); },
       kVersionDiffers},
      {"the same version written with a leading zero",
       [&](auto& e) { e[0].data = program(marker("1.19.023")); }, kVersionDiffers},
      {"an unterminated marker",
       [](auto& e) {
         e[0].data = std::string(host_executable_signature()) + "\x01" +
                     std::string("\0VARNLO-VERSION=1.19.23", 23);
       },
       kVersionDiffers},
      {"a marker in another file is ignored",
       [&](auto& e) { e[2].data = marker("9.9.9") + marker("1.19.23"); }, kAll},
  };
  for (const Row& row : rows) {
    auto entries = release();
    row.change(entries);
    EXPECT_EQ(verify(entries), row.expected) << row.what;
  }
}

// The package holds exactly its three names, so a name Windows would open as another file (a
// device, a short name) is one too many, also in the place of a release file; a name with a control
// character is the ZIP reader's refusal, before the names are compared.
TEST(ReleaseFiles, NamesWindowsReadsAsAnotherFileAreRefused) {
  struct Row {
    std::string name;
    bool utf8;
    const char* expected;
  };
  const Row rows[] = {
      {std::string("Varnlo/varnlo\0.txt", 18), false, kZipNameControl},
      {"Varnlo/Start Varnlo.cmd\x01", true, kZipNameControl},
      {"Varnlo/\x7F", false, kZipNameControl},
      {"Varnlo/COM\xC2\xB9", true, kUnexpectedFiles},
      {"Varnlo/CONOUT$", false, kUnexpectedFiles},
      {"Varnlo/con .txt", false, kUnexpectedFiles},
      {"Varnlo/VARNLO~1", false, kUnexpectedFiles},
      {"Varnlo/START~1.CMD", false, kUnexpectedFiles},
  };
  for (const Row& row : rows) {
    ZipEntry extra = zip_file(row.name, "x");
    extra.utf8_flag = row.utf8;
    auto added = release();
    added.push_back(extra);
    EXPECT_EQ(verify(added), row.expected) << row.name;
    auto replaced = release();
    replaced[1] = extra;
    EXPECT_EQ(verify(replaced), row.expected) << row.name;
  }
}

TEST(ReleaseFiles, NotAZipIsTheReadersError) {
  const std::string payload = "no archive here";
  EXPECT_EQ(verify(payload, manifest_for(payload)), kNotZip);
}

TEST(ReleaseFiles, TheListOfFilesCanBeGiven) {
  const std::string payload = build_zip({release()[0]});
  EXPECT_EQ(
      release_files(payload, manifest_for(payload), std::vector<std::string>{"varnlo"}).size(), 1u);
}

TEST(VersionMarkers, FindsEveryMarkerInOrder) {
  EXPECT_EQ(version_markers(program(marker("1.2.3") + "x" + marker("4.5.6"))),
            (std::vector<std::string>{"1.2.3", "4.5.6"}));
  EXPECT_EQ(version_markers("no marker"), std::vector<std::string>{});
}

TEST(VersionMarkers, TheBuiltProgramCarriesExactlyOne) {
  std::ifstream in(VARNLO_PROGRAM, std::ios::binary);
  const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_TRUE(std::string_view(image).starts_with(host_executable_signature()));
  EXPECT_EQ(version_markers(image), std::vector<std::string>{VARNLO_VERSION});
}

}  // namespace
}  // namespace varn
