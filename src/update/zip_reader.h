// A ZIP archive held in memory. Its central directory is parsed here, because the package rules
// need what libzip does not expose: each member's raw general-purpose flags, its name decoded as
// the format defines (UTF-8 when flag bit 11 is set, else code page 437; libzip would take an
// Info-ZIP Unicode Path field instead) and the name in its local header. Member data is read
// through libzip, opened from memory with its consistency checks when the first member is read:
// those checks refuse duplicate names as an inconsistency, and the package rules must first get
// to say "duplicate" in their own words.
//
//   ZipArchive zip(payload);                        // throws ValueError: not a ZIP, damaged
//   for (std::size_t i = 0; i < zip.members().size(); ++i) {
//     if (zip.members()[i].size > cap) throw ValueError("Too large.");   // declared, not read
//     std::string bytes = zip.read(i);              // at most the declared size, CRC checked
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace varn {

// The reader's own errors (ValueError texts).
inline constexpr char kNotZip[] = "The release package is not a ZIP archive.";
inline constexpr char kDamagedZip[] = "The release package is damaged.";
inline constexpr char kZipNameNotUtf8[] =
    "The release package holds a file name that is not valid UTF-8.";
inline constexpr char kZipNameControl[] =
    "The release package holds a file name with a control character.";
inline constexpr char kZipEncrypted[] = "The release package holds an encrypted file.";
inline constexpr char kZipMethod[] = "The release package uses an unsupported compression method.";
inline constexpr char kZipCrc[] = "A file in the release package fails its CRC-32 check.";
inline constexpr char kZipLocalName[] =
    "A file header in the release package names another file than the package directory.";

struct ZipMember {
  // UTF-8, decoded from the central directory's raw name; never holds U+0000-U+001F or U+007F
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint64_t size = 0;  // declared uncompressed size
  std::uint32_t external_attributes = 0;
  // The Unix file type and permission bits, recorded in the upper 16 bits.
  std::uint32_t unix_mode() const { return external_attributes >> 16; }

  std::string raw_name;
  std::uint64_t compressed_size = 0;
  std::uint32_t crc = 0;
  std::uint64_t local_offset = 0;
};

class ZipArchive {
 public:
  // `bytes` must outlive the archive: libzip reads it in place.
  // Parses the central directory; throws kNotZip or kDamagedZip, and kZipNameNotUtf8 or
  // kZipNameControl for a member name it will not hand on.
  explicit ZipArchive(std::string_view bytes);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // In central-directory order.
  const std::vector<ZipMember>& members() const { return members_; }

  // The member's content. Refuses an encrypted member, a method other than stored (0) and
  // deflate (8), a local header whose name differs from the directory's, data longer or shorter
  // than the declared size and a CRC-32 mismatch. Memory grows with the data actually read and
  // never passes the declared size.
  std::string read(std::size_t index) const;

 private:
  void open_libzip() const;

  std::string_view bytes_;
  mutable zip* archive_ = nullptr;
  std::vector<ZipMember> members_;
};

}  // namespace varn
