#include "update/zip_reader.h"

#include <zip.h>

#include <memory>

#include "core/error.h"
#include "core/unicode.h"

namespace varn {
namespace {

// Code page 437, bytes 0x80-0xFF; 0x00-0x7F are ASCII.
constexpr char32_t kCp437High[128] = {
#include "update/cp437_high.inc"
};

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kFlagMaskedHeaders = 0x2000;

// Little-endian fields of the raw archive, bounds-checked: a short read means a damaged archive.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  std::uint64_t size() const { return data_.size(); }
  std::uint16_t u16(std::uint64_t at) const { return static_cast<std::uint16_t>(le(at, 2)); }
  std::uint32_t u32(std::uint64_t at) const { return static_cast<std::uint32_t>(le(at, 4)); }
  std::uint64_t u64(std::uint64_t at) const { return le(at, 8); }
  std::string_view span(std::uint64_t at, std::uint64_t length) const {
    if (at > data_.size() || length > data_.size() - at) throw ValueError(kDamagedZip);
    return data_.substr(at, length);
  }

 private:
  std::uint64_t le(std::uint64_t at, int width) const {
    const std::string_view field = span(at, static_cast<std::uint64_t>(width));
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
      value = (value << 8) | static_cast<unsigned char>(field[i]);
    }
    return value;
  }
  std::string_view data_;
};

// A name with a control character never reaches the package rules: the system cuts a path at a
// zero byte when it opens the file, so "Varnlo.exe\0.txt" would be written over "Varnlo.exe", and
// the other controls are no part of any file name a release carries. Code page 437 and UTF-8
// agree on bytes below 0x80, so the raw bytes tell it for both (a UTF-8 sequence never holds
// a byte below 0x80 inside a longer character).
std::string decode_name(std::string_view raw, std::uint16_t flags) {
  for (char c : raw) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) throw ValueError(kZipNameControl);
  }
  if (flags & kFlagUtf8) {
    if (!is_valid_utf8(raw)) throw ValueError(kZipNameNotUtf8);
    return std::string(raw);
  }
  std::u32string wide;
  wide.reserve(raw.size());
  for (char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    wide.push_back(byte < 0x80 ? byte : kCp437High[byte - 0x80]);
  }
  return encode_utf8(wide);
}

// The central directory, parsed by hand: libzip does not expose the general-purpose flags or
// the raw name bytes (it also replaces a name by an Info-ZIP Unicode Path extra field, which the
// package rules do not honour), and it never reports the local header's name.
std::vector<ZipMember> read_directory(const Bytes& in) {
  constexpr std::uint32_t kEnd = 0x06054b50, kEnd64 = 0x06064b50, kLocator64 = 0x07064b50;
  constexpr std::uint32_t kCentral = 0x02014b50;
  if (in.size() < 22) throw ValueError(kNotZip);
  // The end record is the last one whose comment reaches exactly to the end of the bytes.
  std::uint64_t end = in.size() - 22;
  const std::uint64_t lowest = end > 65535 ? end - 65535 : 0;
  while (!(in.u32(end) == kEnd && in.u16(end + 20) == in.size() - end - 22)) {
    if (end == lowest) throw ValueError(kNotZip);
    --end;
  }
  std::uint64_t count = in.u16(end + 10);
  std::uint64_t directory = in.u32(end + 16);
  if (count == 0xFFFF || directory == 0xFFFFFFFF) {
    if (end < 20 || in.u32(end - 20) != kLocator64) throw ValueError(kDamagedZip);
    const std::uint64_t end64 = in.u64(end - 20 + 8);
    if (in.u32(end64) != kEnd64) throw ValueError(kDamagedZip);
    count = in.u64(end64 + 32);
    directory = in.u64(end64 + 48);
  }
  std::vector<ZipMember> members;
  // Each directory entry takes at least 46 bytes: a count the bytes cannot hold is a lie, and
  // nothing is reserved for it.
  if (count > in.size() / 46) throw ValueError(kDamagedZip);
  members.reserve(static_cast<std::size_t>(count));
  std::uint64_t at = directory;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (in.u32(at) != kCentral) throw ValueError(kDamagedZip);
    ZipMember m;
    m.flags = in.u16(at + 8);
    m.method = in.u16(at + 10);
    m.crc = in.u32(at + 16);
    m.compressed_size = in.u32(at + 20);
    m.size = in.u32(at + 24);
    const std::uint16_t name_length = in.u16(at + 28);
    const std::uint16_t extra_length = in.u16(at + 30);
    const std::uint16_t comment_length = in.u16(at + 32);
    m.external_attributes = in.u32(at + 38);
    m.local_offset = in.u32(at + 42);
    m.raw_name = std::string(in.span(at + 46, name_length));
    // Zip64 extended information: the 8-byte values of the fields marked 0xFFFFFFFF, in order.
    std::uint64_t extra = at + 46 + name_length;
    const std::uint64_t extra_end = extra + extra_length;
    while (extra + 4 <= extra_end) {
      const std::uint16_t id = in.u16(extra);
      const std::uint16_t length = in.u16(extra + 2);
      if (id == 0x0001) {
        std::uint64_t field = extra + 4;
        for (std::uint64_t* value : {&m.size, &m.compressed_size, &m.local_offset}) {
          if (*value == 0xFFFFFFFF && field + 8 <= extra + 4 + length) {
            *value = in.u64(field);
            field += 8;
          }
        }
      }
      extra += 4 + static_cast<std::uint64_t>(length);
    }
    m.name = decode_name(m.raw_name, m.flags);
    members.push_back(std::move(m));
    at = extra_end + comment_length;
  }
  return members;
}

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

ZipArchive::ZipArchive(std::string_view bytes)
    : bytes_(bytes), members_(read_directory(Bytes(bytes))) {}

void ZipArchive::open_libzip() const {
  if (archive_ != nullptr) return;
  // Every local header's name, by hand: libzip's consistency check compares them too when the
  // archive opens, but reports only "inconsistent"; a header that names another file than the
  // directory gets its own sentence here, whichever member is read first.
  const Bytes in(bytes_);
  for (const ZipMember& m : members_) {
    if (in.u32(m.local_offset) != 0x04034b50) throw ValueError(kDamagedZip);
    if (in.span(m.local_offset + 30, in.u16(m.local_offset + 26)) != m.raw_name) {
      throw ValueError(kZipLocalName);
    }
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  if (source == nullptr) throw std::bad_alloc();
  zip* opened = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (opened == nullptr) {
    zip_source_free(source);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    throw ValueError(code == ZIP_ER_NOZIP ? kNotZip : kDamagedZip);
  }
  zip_error_fini(&error);
  // Both readings of the directory must describe the same members.
  bool same = zip_get_num_entries(opened, 0) == static_cast<zip_int64_t>(members_.size());
  for (std::size_t i = 0; same && i < members_.size(); ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    same = zip_stat_index(opened, i, 0, &stat) == 0 && stat.size == members_[i].size &&
           stat.comp_size == members_[i].compressed_size && stat.crc == members_[i].crc;
  }
  if (!same) {
    zip_discard(opened);
    throw ValueError(kDamagedZip);
  }
  archive_ = opened;
}

ZipArchive::~ZipArchive() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::string ZipArchive::read(std::size_t index) const {
  const ZipMember& m = members_.at(index);
  if (m.flags & (kFlagEncrypted | kFlagStrongEncryption | kFlagMaskedHeaders)) {
    throw ValueError(kZipEncrypted);
  }
  if (m.method != ZIP_CM_STORE && m.method != ZIP_CM_DEFLATE) throw ValueError(kZipMethod);

  open_libzip();
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_, index, 0));
  if (!file) {
    const int code = zip_error_code_zip(zip_get_error(archive_));
    if (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD) {
      throw ValueError(kZipEncrypted);
    }
    if (code == ZIP_ER_COMPNOTSUPP) throw ValueError(kZipMethod);
    throw ValueError(kDamagedZip);
  }
  std::string content;
  // Room for the declared size at once, so a large member is never copied into a grown buffer
  // while the archive is held too; only where the declared size is no larger than the archive
  // itself, so a header's claim alone never reserves more than the memory the archive takes.
  if (m.size < bytes_.size()) content.reserve(static_cast<std::size_t>(m.size) + 1);
  constexpr std::size_t kChunk = 1 << 16;
  for (;;) {
    // One byte past the declared size is asked for, so a member longer than it declares is seen.
    const std::uint64_t room = m.size + 1 - content.size();
    const std::size_t want = room < kChunk ? static_cast<std::size_t>(room) : kChunk;
    const std::size_t old_size = content.size();
    content.resize(old_size + want);
    const zip_int64_t got = zip_fread(file.get(), content.data() + old_size, want);
    if (got < 0) {
      const int code = zip_error_code_zip(zip_file_get_error(file.get()));
      throw ValueError(code == ZIP_ER_CRC ? kZipCrc : kDamagedZip);
    }
    content.resize(old_size + static_cast<std::size_t>(got));
    if (content.size() > m.size) throw ValueError(kDamagedZip);
    if (got == 0) break;
  }
  if (content.size() != m.size) throw ValueError(kDamagedZip);
  return content;
}

}  // namespace varn
