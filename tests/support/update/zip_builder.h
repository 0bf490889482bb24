// Writes ZIP archives byte by byte, with every field under the test's control, so package checks
// can be given archives no ordinary ZIP writer makes: lying sizes, a wrong CRC, a local header
// that names another file, the encryption bit, unknown methods, Unix file types.
//
//   std::string zip = build_zip({zip_file("Varnlo/a.txt", "hello"),
//                                zip_file("Varnlo/b", "x").deflated().mode(0120777)});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varn::testing {

struct ZipEntry {
  std::string name;  // the raw name bytes of the central directory
  std::string data;  // the content before compression
  bool utf8_flag = false;
  // 0 stored, 8 deflated here; any other number is written with the data stored as it is.
  std::uint16_t method = 0;
  std::uint16_t extra_flags = 0;           // OR-ed into the general-purpose flags
  std::optional<std::uint32_t> size;       // declared uncompressed size, if not the real one
  std::optional<std::uint32_t> crc;        // declared CRC-32, if not the real one
  std::optional<std::string> local_name;   // the local header's name, if not `name`
  std::optional<std::uint32_t> unix_mode;  // recorded in the external attributes' upper half

  ZipEntry& deflated() { return method = 8, *this; }
  ZipEntry& utf8() { return utf8_flag = true, *this; }
  ZipEntry& mode(std::uint32_t m) { return unix_mode = m, *this; }
  ZipEntry& encrypted() { return extra_flags |= 1, *this; }
  ZipEntry& with_method(std::uint16_t m) { return method = m, *this; }
  ZipEntry& declared_size(std::uint32_t s) { return size = s, *this; }
  ZipEntry& declared_crc(std::uint32_t c) { return crc = c, *this; }
  ZipEntry& local(std::string n) { return local_name = std::move(n), *this; }
};

inline ZipEntry zip_file(std::string name, std::string data) {
  ZipEntry entry;
  entry.name = std::move(name);
  entry.data = std::move(data);
  return entry;
}

std::string build_zip(const std::vector<ZipEntry>& entries);

std::uint32_t crc32_of(const std::string& data);

}  // namespace varn::testing
