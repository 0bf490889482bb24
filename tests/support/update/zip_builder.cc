#include "support/update/zip_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace varn::testing {
namespace {

void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::string raw_deflate(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::uint32_t crc32_of(const std::string& data) {
  return static_cast<std::uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string build_zip(const std::vector<ZipEntry>& entries) {
  std::string out;
  std::string directory;
  for (const ZipEntry& e : entries) {
    const std::string stored = e.method == 8 ? raw_deflate(e.data) : e.data;
    const std::uint32_t crc = e.crc.value_or(crc32_of(e.data));
    const std::uint32_t size = e.size.value_or(static_cast<std::uint32_t>(e.data.size()));
    const std::uint32_t compressed = static_cast<std::uint32_t>(stored.size());
    const std::uint16_t flags =
        static_cast<std::uint16_t>((e.utf8_flag ? 0x0800 : 0) | e.extra_flags);
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::string& local_name = e.local_name.value_or(e.name);

    put32(out, 0x04034b50);
    put16(out, 20);  // version needed
    put16(out, flags);
    put16(out, e.method);
    put16(out, 0);       // time
    put16(out, 0x5A21);  // date: 2025-01-01
    put32(out, crc);
    put32(out, compressed);
    put32(out, size);
    put16(out, static_cast<std::uint32_t>(local_name.size()));
    put16(out, 0);
    out += local_name;
    out += stored;

    put32(directory, 0x02014b50);
    put16(directory, e.unix_mode ? (3 << 8) | 20 : 20);  // made by Unix, or by MS-DOS
    put16(directory, 20);
    put16(directory, flags);
    put16(directory, e.method);
    put16(directory, 0);
    put16(directory, 0x5A21);
    put32(directory, crc);
    put32(directory, compressed);
    put32(directory, size);
    put16(directory, static_cast<std::uint32_t>(e.name.size()));
    put16(directory, 0);  // extra
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, e.unix_mode ? *e.unix_mode << 16 : 0);
    put32(directory, offset);
    directory += e.name;
  }
  const std::uint32_t directory_offset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_offset);
  put16(out, 0);
  return out;
}

}  // namespace varn::testing
