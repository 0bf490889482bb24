#include "update/install_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/error.h"
#include "support/temp_dir.h"
#include "support/update/nginx_server.h"
#include "support/update/packages.h"
#include "support/write_stand_in.h"
#include "update/release_files.h"
#include "update/update_check.h"
#include "update/zip_reader.h"

namespace varn {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

unsigned mode_of(const fs::path& path) {
  return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask);
}

// Every entry under `root`: its path, and a file's bytes or the kind of anything else.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    entries[name] = e.is_directory() ? "<folder>" : read_file(e.path());
  }
  return entries;
}

std::vector<ReleaseFile> release(const std::string& tag) {
  return {{"varnlo", "program " + tag},
          {"Start Varnlo.cmd", "start " + tag},
          {"Varnlo Instructions.txt", "read " + tag}};
}

// "%Y%m%d-%H%M%S-" and eight characters of [a-z0-9_].
bool backup_name(const std::string& name) {
  const std::string shape = "dddddddd-dddddd-";
  if (name.size() != shape.size() + 8) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    bool ok = false;
    if (i >= shape.size()) {
      ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    } else {
      ok = shape[i] == 'd' ? c >= '0' && c <= '9' : c == shape[i];
    }
    if (!ok) return false;
  }
  return true;
}

class InstallFiles : public ::testing::Test {
 protected:
  // The program folder before the installation: the three files of an older release, the
  // program with mode 0750.
  void old_release(bool with_start = true) {
    write_file(dir_ / "varnlo", "program old");
    fs::permissions(dir_ / "varnlo", fs::perms(0750));
    if (with_start) write_file(dir_ / "Start Varnlo.cmd", "start old");
    write_file(dir_ / "Varnlo Instructions.txt", "read old");
  }
  std::vector<std::string> backups() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_ / "Varnlo Update Backups", ec)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
  testing::TempDir dir_;
};

TEST_F(InstallFiles, ReplacesEveryFileBehindABackup) {
  old_release();
  write_file(dir_ / "other.txt", "left alone");
  const fs::path backup = install_files(dir_.path(), release("new"));
  EXPECT_EQ(backup.parent_path(), dir_ / "Varnlo Update Backups");
  EXPECT_TRUE(backup_name(backup.filename().string())) << backup;
  EXPECT_EQ(mode_of(backup), 0700u);
  for (const auto& [name, content] : {std::pair{"varnlo", "program"},
                                      {"Start Varnlo.cmd", "start"},
                                      {"Varnlo Instructions.txt", "read"}}) {
    EXPECT_EQ(read_file(dir_ / name), std::string(content) + " new");
    EXPECT_EQ(read_file(backup / name), std::string(content) + " old");
  }
  EXPECT_EQ(mode_of(dir_ / "varnlo"), 0755u);
  EXPECT_EQ(mode_of(backup / "varnlo"), 0750u);
  EXPECT_EQ(read_file(dir_ / "other.txt"), "left alone");
  EXPECT_EQ(dir_.entries().size(), 5u);  // no temporary file left
}

TEST_F(InstallFiles, TheProgramIsExecutableWhateverTheUmask) {
  const mode_t saved = ::umask(077);
  install_files(dir_.path(), release("new"));
  ::umask(saved);
  EXPECT_EQ(mode_of(dir_ / "varnlo"), 0755u);
  EXPECT_EQ(mode_of(dir_ / "Start Varnlo.cmd"), 0600u);
}

TEST_F(InstallFiles, TheStampIsUtcAndEachInstallationGetsItsOwnFolder) {
  const auto moment = std::chrono::sys_days{std::chrono::year{2026} / 12 / 27} +
                      std::chrono::hours{1} + std::chrono::minutes{2} + std::chrono::seconds{3} +
                      std::chrono::milliseconds{900};
  const WallClock now = [&] { return std::chrono::system_clock::time_point(moment); };
  const fs::path first = install_files(dir_.path(), release("a"), now);
  const fs::path second = install_files(dir_.path(), release("b"), now);
  EXPECT_TRUE(first.filename().string().starts_with("20261227-010203-"));
  EXPECT_TRUE(second.filename().string().starts_with("20261227-010203-"));
  EXPECT_NE(first, second);
  // A folder that held no file of the release gets an empty backup; the second holds the first's.
  EXPECT_TRUE(fs::is_empty(first));
  EXPECT_EQ(read_file(second / "varnlo"), "program a");
}

TEST_F(InstallFiles, AnIncompleteReleaseTouchesNothing) {
  old_release();
  std::vector<ReleaseFile> missing = release("new");
  missing.pop_back();
  std::vector<ReleaseFile> extra = release("new");
  extra.push_back({"more.txt", "x"});
  std::vector<ReleaseFile> twice = release("new");
  twice.back() = twice.front();
  for (const auto& files : {missing, extra, twice}) {
    try {
      install_files(dir_.path(), files);
      ADD_FAILURE();
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), kIncompleteRelease);
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "Varnlo Update Backups"));
  EXPECT_EQ(read_file(dir_ / "varnlo"), "program old");
}

// A folder standing where a file goes cannot be replaced, even by root: the write of that file
// fails and the files before it are put back, newest first.
TEST_F(InstallFiles, AFailedReplacementRollsBackWhatWasWritten) {
  old_release(/*with_start=*/false);
  fs::remove(dir_ / "Varnlo Instructions.txt");
  fs::create_directories(dir_ / "Varnlo Instructions.txt" / "inside");
  try {
    install_files(dir_.path(), release("new"));
    FAIL();
  } catch (const OsError& e) {
    EXPECT_EQ(e.code(), std::errc::is_a_directory) << e.what();
  }
  EXPECT_EQ(read_file(dir_ / "varnlo"), "program old");
  EXPECT_EQ(mode_of(dir_ / "varnlo"), 0750u);           // its old bits, still executable
  EXPECT_FALSE(fs::exists(dir_ / "Start Varnlo.cmd"));  // new here, so deleted again
  EXPECT_TRUE(fs::is_directory(dir_ / "Varnlo Instructions.txt" / "inside"));
  const auto folders = backups();
  ASSERT_EQ(folders.size(), 1u);
  const fs::path backup = dir_ / "Varnlo Update Backups" / folders[0];
  EXPECT_EQ(read_file(backup / "varnlo"), "program old");
  EXPECT_FALSE(fs::exists(backup / "Start Varnlo.cmd"));
  EXPECT_FALSE(fs::exists(backup / "Varnlo Instructions.txt"));
}

TEST_F(InstallFiles, AFailureAtTheSecondFileRestoresTheFirstAndNeverWritesTheThird) {
  old_release(/*with_start=*/false);
  fs::create_directories(dir_ / "Start Varnlo.cmd" / "inside");
  EXPECT_THROW(install_files(dir_.path(), release("new")), OsError);
  EXPECT_EQ(read_file(dir_ / "varnlo"), "program old");
  EXPECT_EQ(read_file(dir_ / "Varnlo Instructions.txt"), "read old");
}

// Check, download and install of a folder release against nginx on the loopback address.
TEST(InstallFilesLoopback, FromTheFeedIntoTheProgramFolder) {
  testing::TempDir dir;
  testing::TestCa ca(dir.path(), "main");
  testing::NginxServer server(dir / "nginx", {{ca.issue("site", {"127.0.0.1"}), ""}});
  UpdateContext ctx;
  ctx.version = "1.19.22";
  ctx.ca_file = ca.cert_file();
  ctx.update_host = "127.0.0.1:" + std::to_string(server.port(0));
  const std::string payload = testing::folder_package("1.19.23");
  const Json entry =
      testing::folder_entry(payload, "1.19.23", "https://" + ctx.update_host + "/p.zip");
  fs::create_directories(server.root() / "downloads" / "varnlo-updates");
  write_file(server.root() / "downloads" / "varnlo-updates" / "latest.json", entry.dump());
  write_file(server.root() / "p.zip", payload);
  const fs::path program = dir / "Varnlo";
  fs::create_directory(program);
  write_file(program / "varnlo", "old program");
  fs::permissions(program / "varnlo", fs::perms(0755));
  write_file(program / "Start Varnlo.cmd", "old start");

  const std::optional<Json> found = check_update(ctx);
  ASSERT_TRUE(found);
  const fs::path backup = download_and_install(ctx, *found, program);
  EXPECT_EQ(read_file(program / "varnlo"), testing::folder_program("1.19.23"));
  EXPECT_EQ(mode_of(program / "varnlo"), 0755u);
  EXPECT_EQ(read_file(program / "Varnlo Instructions.txt"), "Read me.\n1.19.23");
  EXPECT_EQ(read_file(backup / "varnlo"), "old program");
  EXPECT_EQ(read_file(backup / "Start Varnlo.cmd"), "old start");
  EXPECT_FALSE(fs::exists(backup / "Varnlo Instructions.txt"));

  // The same entry again, with a folder in the place of the third file: rolled back.
  write_file(program / "varnlo", "old program");
  write_file(program / "Start Varnlo.cmd", "old start");
  fs::remove(program / "Varnlo Instructions.txt");
  fs::create_directories(program / "Varnlo Instructions.txt" / "inside");
  EXPECT_THROW(download_and_install(ctx, *found, program), OsError);
  EXPECT_EQ(read_file(program / "varnlo"), "old program");
  EXPECT_EQ(mode_of(program / "varnlo"), 0755u);
  EXPECT_EQ(read_file(program / "Start Varnlo.cmd"), "old start");

  // Not newer than the running version: refused before any download.
  const std::size_t requests = server.requests(3).size();
  ctx.version = "1.19.23";
  try {
    download_and_install(ctx, *found, program);
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), kAlreadyInstalled);
  }
  EXPECT_EQ(server.requests().size(), requests);
}

// The update server on the loopback address and a program folder holding an older release.
class InstallFilesServed : public ::testing::Test {
 protected:
  InstallFilesServed() {
    ctx_.version = "1.19.22";
    ctx_.ca_file = ca_.cert_file();
    ctx_.update_host = "127.0.0.1:" + std::to_string(server_.port(0));
    fs::create_directory(program_);
    write_file(program_ / "varnlo", "old program");
    write_file(program_ / "Start Varnlo.cmd", "old start");
    write_file(program_ / "Varnlo Instructions.txt", "old instructions");
  }

  // Puts `payload` on the server; returns its feed entry.
  Json serve(const std::string& payload) {
    write_file(server_.root() / "p.zip", payload);
    return testing::folder_entry(payload, "1.19.23", "https://" + ctx_.update_host + "/p.zip");
  }

  testing::TempDir dir_;
  testing::TestCa ca_{dir_.path(), "main"};
  testing::NginxServer server_{dir_ / "nginx", {{ca_.issue("site", {"127.0.0.1"}), ""}}};
  UpdateContext ctx_;
  fs::path program_ = dir_ / "Varnlo";
};

// A folder release holds exactly its three names, so a name Windows would read as another file
// is one too many; a name with a control character is refused by the ZIP reader first. Either
// way nothing is written, not even a backup folder.
TEST_F(InstallFilesServed, NamesWindowsReadsAsAnotherFileInstallNothing) {
  const auto before = tree(program_);
  for (const testing::RefusedName& name : testing::refused_names()) {
    SCOPED_TRACE(name.path);
    testing::ZipEntry extra = testing::zip_file("Varnlo/" + name.path, "not a program");
    extra.utf8_flag = name.utf8_name;
    try {
      download_and_install(ctx_, serve(testing::folder_package("1.19.23", {extra})), program_);
      ADD_FAILURE() << "installed";
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), name.control ? kZipNameControl : kUnexpectedFiles);
    }
    EXPECT_EQ(tree(program_), before);
  }
}

// A system write that takes nothing fails the installation instead of hanging it: in the backup
// copies before any program file changed, or at the second program file, after which the first
// is put back.
TEST_F(InstallFilesServed, AWriteThatTakesNothingKeepsTheOldRelease) {
  const Json entry = serve(testing::folder_package("1.19.23"));
  const auto before = tree(program_);
  const int backup_copies = static_cast<int>(FILES.size());
  for (const int nothing_at : {1, backup_copies + 2}) {
    SCOPED_TRACE(nothing_at);
    {
      testing::WriteStandIn stand_in(0, nothing_at);
      try {
        download_and_install(ctx_, entry, program_);
        ADD_FAILURE() << "installed through a write that took nothing";
      } catch (const OsError& e) {
        EXPECT_EQ(e.code(), std::errc::io_error) << e.what();
      }
    }
    auto after = tree(program_);
    std::erase_if(after,
                  [](const auto& e) { return e.first.starts_with("Varnlo Update Backups"); });
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace varn
