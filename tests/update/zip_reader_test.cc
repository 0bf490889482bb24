#include "update/zip_reader.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/update/zip_builder.h"

namespace varn {
namespace {

using testing::build_zip;
using testing::zip_file;
using testing::ZipEntry;

std::string read_all(const std::string& bytes) {
  try {
    const ZipArchive zip(bytes);
    std::string out;
    for (std::size_t i = 0; i < zip.members().size(); ++i) out += zip.read(i) + ";";
    return out;
  } catch (const ValueError& e) {
    return e.what();
  }
}

TEST(ZipArchive, ReadsStoredAndDeflatedMembersWithTheirDirectoryData) {
  const std::string bytes = build_zip({zip_file("Varnlo/a.txt", "alpha"),
                                       zip_file("Varnlo/b.bin", std::string(5000, 'b')).deflated(),
                                       zip_file("Varnlo/link", "a.txt").mode(0120777)});
  const ZipArchive zip(bytes);
  ASSERT_EQ(zip.members().size(), 3u);
  EXPECT_EQ(zip.members()[1].name, "Varnlo/b.bin");
  EXPECT_EQ(zip.members()[1].size, 5000u);
  EXPECT_EQ(zip.members()[1].method, 8);
  EXPECT_EQ(zip.members()[2].unix_mode(), 0120777u);
  EXPECT_EQ(zip.members()[0].unix_mode(), 0u);
  EXPECT_EQ(zip.read(0), "alpha");
  EXPECT_EQ(zip.read(1), std::string(5000, 'b'));
}

TEST(ZipArchive, NamesAreUtf8OnlyWhenFlagged) {
  // Without the flag the bytes are code page 437: 0x81 is "ü".
  const std::string bytes =
      build_zip({zip_file("Varnlo/\x81.txt", "x"), zip_file("Varnlo/\xC3\xBC.txt", "y").utf8(),
                 zip_file("Varnlo/\xC3\xBC.txt", "z")});
  const ZipArchive zip(bytes);
  EXPECT_EQ(zip.members()[0].name, "Varnlo/\xC3\xBC.txt");
  EXPECT_EQ(zip.members()[1].name, "Varnlo/\xC3\xBC.txt");
  EXPECT_EQ(zip.members()[2].name, "Varnlo/\xE2\x94\x9C\xE2\x95\x9D.txt");  // "├╝"
  EXPECT_EQ(read_all(build_zip({zip_file("Varnlo/\xC3(", "x").utf8()})), kZipNameNotUtf8);
}

// A control character in a name is refused as the directory is read, whichever encoding the name
// is in: a zero byte would cut the path where the file is opened. Space and "~" are ordinary.
TEST(ZipArchive, NamesWithControlCharactersAreRefused) {
  for (const bool utf8 : {false, true}) {
    for (const std::string& name :
         {std::string("Varnlo/Varnlo.exe\0.txt", 22), std::string("Varnlo/a\x01"),
          std::string("Varnlo/a\x1F"), std::string("Varnlo/\x7F.dll"), std::string("\tVarnlo/a")}) {
      ZipEntry entry = zip_file(name, "x");
      entry.utf8_flag = utf8;
      const std::string bytes = build_zip({zip_file("Varnlo/ok", "fine"), entry});
      EXPECT_EQ(read_all(bytes), kZipNameControl) << name << (utf8 ? " (UTF-8)" : "");
    }
  }
  EXPECT_EQ(read_all(build_zip({zip_file("Varnlo/ ~1 \x7E", "x")})), "x;");
  // The CP437 graphics at 0x80-0xFF are characters, not controls.
  EXPECT_EQ(read_all(build_zip({zip_file("Varnlo/\x9F\xFF", "x")})), "x;");
}

TEST(ZipArchive, RefusesWhatItCannotReadFaithfully) {
  const std::string good = "stored content";
  struct Row {
    const char* what;
    std::string bytes;
    std::string expected;
  };
  std::string truncated = build_zip({zip_file("Varnlo/a", good)});
  truncated.resize(truncated.size() - 10);
  std::string cut_data = build_zip({zip_file("Varnlo/a", good)});
  cut_data.erase(40, 3);
  const Row rows[] = {
      {"not a ZIP", "plain text, no archive", kNotZip},
      {"empty", "", kNotZip},
      {"truncated end record", truncated, kNotZip},
      {"bad CRC, stored", build_zip({zip_file("Varnlo/a", good).declared_crc(1)}), kZipCrc},
      {"bad CRC, deflated", build_zip({zip_file("Varnlo/a", good).deflated().declared_crc(1)}),
       kZipCrc},
      {"encryption bit", build_zip({zip_file("Varnlo/a", good).encrypted()}), kZipEncrypted},
      {"method 12", build_zip({zip_file("Varnlo/a", good).with_method(12)}), kZipMethod},
      {"method 99", build_zip({zip_file("Varnlo/a", good).with_method(99)}), kZipMethod},
      {"declared shorter, deflated",
       build_zip({zip_file("Varnlo/a", std::string(100, 'a')).deflated().declared_size(10)}),
       kDamagedZip},
      {"declared longer, deflated",
       build_zip({zip_file("Varnlo/a", std::string(100, 'a')).deflated().declared_size(1000)}),
       kDamagedZip},
      {"local header names another file", build_zip({zip_file("Varnlo/a", good).local("Varnlo/b")}),
       kZipLocalName},
      {"data moved", cut_data, kDamagedZip},
  };
  for (const Row& row : rows) EXPECT_EQ(read_all(row.bytes), row.expected) << row.what;
}

}  // namespace
}  // namespace varn
