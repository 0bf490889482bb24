#include "update/data_root.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "core/error.h"
#include "support/temp_dir.h"
#include "support/update/packages.h"
#include "support/update/scoped_variable.h"
#include "support/write_stand_in.h"
#include "update/json_bytes.h"

namespace varn {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ScopedVariable;
using testing::write_file;

TEST(DataRoot, LocalAppDataElseTheHomeFolder) {
  const ScopedVariable home("HOME", "/home/player");
  {
    const ScopedVariable local("LOCALAPPDATA", "/local/app data");
    EXPECT_EQ(data_root(), fs::path("/local/app data/Varnlo"));
  }
  {
    const ScopedVariable local("LOCALAPPDATA", std::nullopt);
    EXPECT_EQ(data_root(), fs::path("/home/player/Varnlo"));
  }
  {
    const ScopedVariable local("LOCALAPPDATA", "");  // counted as absent
    EXPECT_EQ(data_root(), fs::path("/home/player/Varnlo"));
  }
}

class Migration : public ::testing::Test {
 protected:
  Migration() { fs::create_directory(old_); }

  fs::path migrate() { return migrate_settings(old_, root_); }
  std::string migrate_error() {
    try {
      migrate();
      return "";
    } catch (const OsError& e) {
      return e.what();
    }
  }
  fs::path settings() const { return root_ / "settings"; }
  bool temporary_left() const {
    for (const auto& e : fs::directory_iterator(settings())) {
      if (e.path().filename().string().starts_with(".varn-")) return true;
    }
    return false;
  }

  testing::TempDir dir_;
  fs::path old_ = dir_ / "old program";
  fs::path root_ = dir_ / "data";
};

TEST_F(Migration, CopiesKnownFilesByteForByteAndNothingElse) {
  const std::string settings_text = "\xEF\xBB\xBF{ \"store\" :\t\"Caf\xC3\xA9\" }\r\n";
  write_file(old_ / "Varnlo Settings.json", settings_text);
  write_file(old_ / "Varnlo Breaks.json", "[1, 2]");
  write_file(old_ / "Varnlo Other.json", "{}");
  write_file(old_ / "varnlo settings.json", "{}");  // names are matched exactly
  EXPECT_EQ(migrate(), settings() / "Varnlo Settings.json");
  EXPECT_EQ(read_file(settings() / "Varnlo Settings.json"), settings_text);
  EXPECT_EQ(read_file(settings() / "Varnlo Breaks.json"), "[1, 2]");
  const std::vector<std::string> expected = {"Varnlo Breaks.json", "Varnlo Settings.json"};
  std::vector<std::string> present;
  for (const auto& e : fs::directory_iterator(settings())) present.push_back(e.path().filename());
  std::sort(present.begin(), present.end());
  EXPECT_EQ(present, expected);
  EXPECT_EQ(read_file(old_ / "Varnlo Settings.json"), settings_text);  // the source stays
}

TEST_F(Migration, NeverOverwritesAndSkipsLinksAndOtherKinds) {
  fs::create_directories(settings());
  write_file(old_ / "Varnlo Settings.json", R"({"from": "old"})");
  write_file(settings() / "Varnlo Settings.json", R"({"mine": true})");
  write_file(old_ / "Varnlo Preferences.json", "{}");
  fs::create_directory(settings() / "Varnlo Preferences.json");
  write_file(old_ / "Varnlo Dialogs.json", "{}");
  fs::create_symlink(dir_ / "nowhere", settings() / "Varnlo Dialogs.json");
  write_file(dir_ / "real.json", "{}");
  fs::create_symlink(dir_ / "real.json", old_ / "Varnlo Pickup.json");
  fs::create_directory(old_ / "Varnlo Loop.json");
  ASSERT_EQ(::mkfifo((old_ / "Varnlo Chat.json").c_str(), 0600), 0);
  write_file(old_ / "Varnlo Breaks.json", "{}");
  migrate();
  EXPECT_EQ(read_file(settings() / "Varnlo Settings.json"), R"({"mine": true})");
  EXPECT_TRUE(fs::is_directory(settings() / "Varnlo Preferences.json"));
  EXPECT_TRUE(fs::is_symlink(settings() / "Varnlo Dialogs.json"));
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  for (const char* skipped : {"Varnlo Pickup.json", "Varnlo Loop.json", "Varnlo Chat.json"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(settings() / skipped))) << skipped;
  }
  EXPECT_EQ(read_file(settings() / "Varnlo Breaks.json"), "{}");
}

TEST_F(Migration, SizeAndJsonChecksStopAtTheFirstBadFile) {
  std::string at_limit = "[" + std::string(32766, ' ') + "]";
  write_file(old_ / "Varnlo Settings.json", at_limit);
  write_file(old_ / "Varnlo Loop.json", "[" + std::string(32767, ' ') + "]");
  write_file(old_ / "Varnlo Chat.json", "{}");
  EXPECT_EQ(migrate_error(), "Settings file exceeds migration limit: Varnlo Loop.json");
  EXPECT_EQ(read_file(settings() / "Varnlo Settings.json"), at_limit);
  EXPECT_FALSE(fs::exists(settings() / "Varnlo Chat.json"));

  fs::remove(old_ / "Varnlo Loop.json");
  write_file(old_ / "Varnlo Chat.json", "");
  try {
    migrate();
    FAIL();
  } catch (const OsError& e) {
    EXPECT_STREQ(e.what(),
                 "Cannot migrate invalid settings file: Varnlo Chat.json. The original file is "
                 "unchanged.");
    // The parse error is kept as the cause.
    try {
      std::rethrow_if_nested(e);
      ADD_FAILURE() << "no cause";
    } catch (const ValueError& cause) {
      EXPECT_STREQ(cause.what(), kNotJson);
    }
  }
  EXPECT_FALSE(fs::exists(settings() / "Varnlo Chat.json"));
  EXPECT_FALSE(temporary_left());
}

TEST_F(Migration, AMissingPreviousFolderCreatesNothing) {
  old_ = dir_ / "absent";
  EXPECT_EQ(migrate_error(), kNoPreviousFolder);
  write_file(dir_ / "a file", "{}");
  old_ = dir_ / "a file";
  EXPECT_EQ(migrate_error(), kNoPreviousFolder);
  EXPECT_FALSE(fs::exists(root_));
}

TEST_F(Migration, ReturnsTheSettingsPathWhenNothingWasCopied) {
  EXPECT_EQ(migrate(), settings() / "Varnlo Settings.json");
  EXPECT_TRUE(fs::is_directory(settings()));
  EXPECT_FALSE(fs::exists(settings() / "Varnlo Settings.json"));
}

// A write that fails part-way (past the process's file-size limit, as on a full disk, or a system
// write that takes nothing after a short one) leaves no file under the settings name that a later
// start would take for the player's.
TEST_F(Migration, AFailedWriteLeavesNoPartialSettingsFile) {
  struct Row {
    const char* what;
    std::function<std::shared_ptr<void>()> fault;
    std::errc error;
  };
  const Row rows[] = {
      {"past the file-size limit", [] { return std::make_shared<testing::FileSizeLimit>(1000); },
       std::errc::file_too_large},
      {"a write that takes nothing",
       [] { return std::make_shared<testing::WriteStandIn>(1000, 2); }, std::errc::io_error},
  };
  write_file(old_ / "Varnlo Settings.json", "[" + std::string(3000, ' ') + "]");
  fs::create_directories(settings());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    {
      const auto fault = row.fault();
      try {
        migrate();
        ADD_FAILURE() << "wrote through the fault";
      } catch (const OsError& e) {
        EXPECT_EQ(e.code(), row.error) << e.what();
      }
    }
    EXPECT_FALSE(fs::exists(settings() / "Varnlo Settings.json"));
    EXPECT_FALSE(temporary_left());
  }
  migrate();  // the next start copies it whole
  EXPECT_EQ(fs::file_size(settings() / "Varnlo Settings.json"), 3002u);
}

TEST(CompiledSettings, TheLastMigrateSwitchNamesThePreviousFolder) {
  testing::TempDir dir;
  for (const char* folder : {"program", "a", "b=c", "cwd"}) {
    fs::create_directory(dir / folder);
    write_file(dir / folder / "Varnlo Chat.json", std::string("\"") + folder + "\"");
  }
  UpdateContext ctx;
  ctx.program_folder = dir / "program";
  const fs::path saved_cwd = fs::current_path();
  fs::current_path(dir / "cwd");
  struct Row {
    std::vector<std::string> args;
    std::string from;
  };
  const std::string a = "--migrate-from=" + (dir / "a").string();
  const Row rows[] = {
      {{}, "program"},
      {{"--check", "--migrate-fromx=" + (dir / "a").string()}, "program"},
      {{a}, "a"},
      {{a, "--migrate-from=" + (dir / "b=c").string()}, "b=c"},
      {{"--migrate-from=" + (dir / "b=c").string(), a}, "a"},
      {{a, "--migrate-from="}, "cwd"},
  };
  int n = 0;
  for (const Row& row : rows) {
    ctx.data_root = dir / ("data" + std::to_string(n++));
    const fs::path path = compiled_settings(ctx, row.args);
    EXPECT_EQ(path, ctx.data_root / "settings" / "Varnlo Settings.json");
    EXPECT_EQ(read_file(ctx.data_root / "settings" / "Varnlo Chat.json"), "\"" + row.from + "\"")
        << n;
  }
  fs::current_path(saved_cwd);
}

}  // namespace
}  // namespace varn
