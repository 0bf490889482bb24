#include "core/file_io.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

using testing::TempDir;
using testing::read_file;
using testing::write_file;

TEST(ReadCapped, ReadsAtMostOneByteOverTheCap) {
  TempDir dir;
  write_file(dir / "at", std::string(16, 'a'));
  write_file(dir / "over", std::string(17, 'a'));
  write_file(dir / "huge", std::string(100000, 'a'));
  EXPECT_EQ(read_capped(dir / "at", 16)->size(), 16u);
  EXPECT_EQ(read_capped(dir / "over", 16)->size(), 17u);
  EXPECT_EQ(read_capped(dir / "huge", 16)->size(), 17u);
  EXPECT_FALSE(read_capped(dir / "missing", 16));
  EXPECT_FALSE(read_capped(dir.path(), 16));
}

TEST(ReadJsonFile, AcceptsUpToTheCapWithOrWithoutBom) {
  TempDir dir;
  write_file(dir / "a.json", "\xEF\xBB\xBF{\"k\": 1}");
  write_file(dir / "b.json", "{\"k\": 12}");
  EXPECT_TRUE(read_json_file(dir / "a.json", 12));
  EXPECT_TRUE(read_json_file(dir / "b.json", 9));
  EXPECT_FALSE(read_json_file(dir / "b.json", 8));
}

class AtomicBytesTest : public ::testing::Test {
 protected:
  bool no_temporary_left() {
    for (const auto& name : dir_.entries()) {
      if (name.starts_with(".varn-")) return false;
    }
    return true;
  }
  TempDir dir_;
};

TEST_F(AtomicBytesTest, CreatesAndReplacesWithExactBytes) {
  const auto target = dir_ / "current.json";
  atomic_bytes(target, std::string("a\n\0b", 4));
  EXPECT_EQ(read_file(target), std::string("a\n\0b", 4));
  atomic_bytes(target, "");
  EXPECT_EQ(read_file(target), "");
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"current.json"});
  const auto perms = std::filesystem::status(target).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(AtomicBytesTest, FailedReplaceKeepsTheOldFileAndLeavesNoTemporary) {
  // A non-empty folder standing where the file should be cannot be replaced, even by root.
  const auto target = dir_ / "Varnlo Loop.json";
  std::filesystem::create_directory(target);
  write_file(target / "old", "old bytes");
  EXPECT_THROW(atomic_bytes(target, "new", ".varn-loop-"), OsError);
  EXPECT_EQ(read_file(target / "old"), "old bytes");
  EXPECT_TRUE(no_temporary_left());
}

TEST_F(AtomicBytesTest, MissingFolderIsNotCreated) {
  const auto target = dir_ / "absent" / "x.json";
  try {
    atomic_bytes(target, "x");
    FAIL();
  } catch (const OsError& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "absent"));
}

TEST_F(AtomicBytesTest, FailedReplaceWithCallersNameLeavesNoTemporary) {
  const auto target = dir_ / "Varnlo Settings.json";
  std::filesystem::create_directory(target);
  write_file(target / "keep", "x");
  EXPECT_THROW(atomic_bytes(target, "{}", ".varn-", ".tmp"), OsError);
  EXPECT_TRUE(no_temporary_left());
  atomic_bytes(dir_ / "p.json", "{}", ".varn-prefs-", ".tmp");
  EXPECT_EQ(read_file(dir_ / "p.json"), "{}");
  EXPECT_TRUE(no_temporary_left());
}

}  // namespace
}  // namespace varn
