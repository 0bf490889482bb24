#include "ui/window/installation_id.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "support/write_stand_in.h"

namespace varn::ui {
namespace {

namespace fs = std::filesystem;
using varn::testing::TempDir;

NewInstallationId repeated(char digit) {
  return [digit] { return std::string(kInstallationIdLength, digit); };
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(InstallationId, OnlyAWholeIdentifierReadsBack) {
  TempDir dir;
  const fs::path file = dir.path() / "Varnlo Installation.txt";
  const std::string id = "0123456789abcdef0123456789abcdef";
  struct Case {
    std::string content;
    bool valid;
  };
  for (const Case& c :
       {Case{id + "\n", true}, Case{id + "\r\n", true}, Case{" " + id, true}, Case{id, true},
        Case{"0123456789ABCDEF0123456789ABCDEF", false}, Case{id.substr(1), false},
        Case{id + "0", false}, Case{id + "\n" + id, false}, Case{"", false},
        Case{id + std::string(300, ' '), false}}) {
    SCOPED_TRACE(c.content);
    std::ofstream(file, std::ios::binary) << c.content;
    EXPECT_EQ(read_installation_id(file).has_value(), c.valid);
  }
  EXPECT_EQ(read_installation_id(dir.path() / "missing.txt"), std::nullopt);
}

TEST(InstallationId, PersistCreatesReplacesDamageAndNeverAValidOne) {
  TempDir dir;
  const fs::path file = dir.path() / "Varnlo Installation.txt";

  InstallationId fresh(file, repeated('1'));
  EXPECT_FALSE(fresh.stored());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fresh.persist());
  EXPECT_EQ(read_all(file), fresh.value() + "\n");

  // Another instance stored its identifier between this one's construction and its first save.
  fs::remove(file);
  InstallationId late(file, repeated('2'));
  InstallationId early(file, repeated('3'));
  ASSERT_TRUE(early.persist());
  EXPECT_TRUE(late.persist());
  EXPECT_EQ(read_all(file), early.value() + "\n");

  // A damaged file gives a new identifier, which replaces it at the save.
  std::ofstream(file, std::ios::binary) << "not an id";
  InstallationId repaired(file, repeated('4'));
  EXPECT_FALSE(repaired.stored());
  EXPECT_TRUE(repaired.persist());
  EXPECT_EQ(read_all(file), repaired.value() + "\n");
}

TEST(InstallationId, AFailedWriteIsTriedAgainAtTheNextSave) {
  TempDir dir;
  const fs::path folder = dir.path() / "later";
  InstallationId id(folder / "Varnlo Installation.txt", repeated('5'));
  EXPECT_FALSE(id.persist());  // the folder does not exist yet
  fs::create_directory(folder);
  EXPECT_TRUE(id.persist());
  EXPECT_EQ(read_installation_id(folder / "Varnlo Installation.txt"), id.value());
}

// A system write that takes nothing fails the save instead of hanging the window, and leaves no
// partial identifier behind for the next start to find damaged.
TEST(InstallationId, AWriteThatTakesNothingFailsTheSave) {
  TempDir dir;
  const fs::path file = dir.path() / "Varnlo Installation.txt";
  InstallationId id(file, repeated('6'));
  {
    varn::testing::WriteStandIn nothing(0, 1);
    EXPECT_FALSE(id.persist());
  }
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(id.persist());
  EXPECT_EQ(read_installation_id(file), id.value());
}

}  // namespace
}  // namespace varn::ui
