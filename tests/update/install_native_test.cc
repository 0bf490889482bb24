#include "update/install_native.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/error.h"
#include "core/file_io.h"
#include "support/temp_dir.h"
#include "support/update/nginx_server.h"
#include "support/update/packages.h"
#include "support/update/scoped_variable.h"
#include "support/write_stand_in.h"
#include "update/fetch.h"
#include "update/hand_off.h"
#include "update/install_files.h"
#include "update/native_feed.h"
#include "update/native_files.h"
#include "update/update_check.h"

namespace varn {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

constexpr char kTarget[] = "windows-x64";

unsigned mode_of(const fs::path& path) {
  return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask);
}

// Every entry under `root`: its path, and a file's bytes or the kind of anything else.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    if (e.is_symlink()) {
      entries[name] = "<link>";
    } else if (e.is_directory()) {
      entries[name] = "<folder>";
    } else {
      entries[name] = read_file(e.path());
    }
  }
  return entries;
}

class InstallNative : public ::testing::Test {
 protected:
  InstallNative() {
    ctx_.version = "1.19.22";
    ctx_.target = kTarget;
    ctx_.update_host = "updates.test";
    ctx_.data_root = dir_ / "data";
  }

  std::string package(const std::string& version = "1.19.23") const {
    return testing::compiled_package(testing::windows_files(), version, kTarget);
  }
  Json entry(const std::string& payload, const std::string& version = "1.19.23") const {
    return testing::compiled_entry(ctx_, payload, version, kTarget);
  }
  fs::path install(const std::string& payload, const std::string& version = "1.19.23") const {
    return install_native(ctx_, payload, entry(payload, version));
  }
  // The text of what installing threw, or "" when it returned.
  std::string install_error(const std::string& payload) const {
    try {
      install(payload);
      return "";
    } catch (const Error& e) {
      return e.what();
    }
  }
  fs::path versions() const { return ctx_.data_root / "versions"; }
  fs::path release(const std::string& payload, const std::string& version = "1.19.23") const {
    return versions() / release_folder_name(entry(payload, version));
  }
  bool staging_left() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(versions(), ec)) {
      if (e.path().filename().string().starts_with(".incoming-")) return true;
    }
    return false;
  }
  std::string pointer() const { return read_file(ctx_.data_root / "current.json"); }

  testing::TempDir dir_;
  UpdateContext ctx_;
};

TEST_F(InstallNative, WritesTheReleaseFolderThenThePointer) {
  const std::string payload = package();
  const Json manifest = entry(payload);
  const fs::path exe = install(payload);
  const std::string name =
      "windows-x64-1.19.23-" + manifest["sha256"].get<std::string>().substr(0, 16);
  EXPECT_EQ(exe, versions() / name / "Varnlo.exe");
  EXPECT_EQ(read_file(exe), std::string("MZ\x90\x00 program", 12));
  EXPECT_EQ(mode_of(exe), 0755u);
  EXPECT_EQ(mode_of(versions() / name / "lib" / "core.dll"), 0644u);
  EXPECT_EQ(read_file(versions() / name / "certs" / "cacert.pem"), "-----BEGIN CERTIFICATE-----\n");
  EXPECT_EQ(pointer(),
            R"({"version": "1.19.23", "target": "windows-x64", "directory": ")" + name + R"("})");
  EXPECT_FALSE(staging_left());
  EXPECT_EQ(installed_entry(kTarget, "1.19.22", ctx_.data_root), exe);
}

TEST_F(InstallNative, PointerBytesAreOneAsciiLine) {
  EXPECT_EQ(pointer_bytes("1.19.23", "windows-x64", "windows-x64-1.19.23-0123456789abcdef"),
            R"({"version": "1.19.23", "target": "windows-x64", )"
            R"("directory": "windows-x64-1.19.23-0123456789abcdef"})");
  EXPECT_EQ(pointer_bytes("1.2.3", "x\xC3\xA9", "d"),
            R"({"version": "1.2.3", "target": "x\u00e9", "directory": "d"})");
}

TEST_F(InstallNative, AnIdenticalReleaseFolderIsUsedAsItIs) {
  const std::string payload = package();
  const fs::path first = install(payload);
  const std::string pointer_before = pointer();
  // Neither a file the index does not list nor other permission bits make it differ.
  write_file(release(payload) / "extra.txt", "not listed");
  fs::permissions(release(payload) / "lib" / "core.dll", fs::perms::owner_all);
  fs::remove(ctx_.data_root / "current.json");
  EXPECT_EQ(install(payload), first);
  EXPECT_EQ(pointer(), pointer_before);
  EXPECT_EQ(read_file(release(payload) / "extra.txt"), "not listed");
  EXPECT_FALSE(staging_left());
}

TEST_F(InstallNative, ADifferentOrLinkedReleaseFolderSwitchesNothing) {
  struct Row {
    const char* what;
    void (*spoil)(const fs::path& release);
    const char* error;
  };
  const Row rows[] = {
      {"one byte differs",
       [](const fs::path& r) { write_file(r / "lib" / "core.dll", "MZ librarz"); },
       kReleaseDiffers},
      {"a longer file",
       [](const fs::path& r) { write_file(r / "lib" / "core.dll", "MZ library!"); },
       kReleaseDiffers},
      {"a file missing", [](const fs::path& r) { fs::remove(r / "certs" / "cacert.pem"); },
       kReleaseDiffers},
      {"a folder for a file",
       [](const fs::path& r) {
         fs::remove(r / "Varnlo.exe");
         fs::create_directory(r / "Varnlo.exe");
       },
       kReleaseDiffers},
      {"a file that is a link",
       [](const fs::path& r) {
         fs::rename(r / "lib" / "core.dll", r / "core.dll");
         fs::create_symlink(r / "core.dll", r / "lib" / "core.dll");
       },
       kReleaseDiffers},
      {"the folder is a link",
       [](const fs::path& r) {
         fs::rename(r, r.string() + "-real");
         fs::create_directory_symlink(r.string() + "-real", r);
       },
       kReleaseIsLink},
  };
  const std::string payload = package();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(versions());
    install(payload);
    atomic_bytes(ctx_.data_root / "current.json", "earlier pointer");
    row.spoil(release(payload));
    EXPECT_EQ(install_error(payload), row.error);
    EXPECT_EQ(pointer(), "earlier pointer");
    EXPECT_FALSE(staging_left());
  }
}

TEST_F(InstallNative, ARejectedPackageWritesNothing) {
  std::string payload = package();
  const Json manifest = entry(payload);
  payload.back() ^= 1;
  EXPECT_THROW(install_native(ctx_, payload, manifest), ValueError);
  EXPECT_FALSE(fs::exists(ctx_.data_root));
}

TEST_F(InstallNative, AFailedWriteLeavesNoStagingFolderAndNoRelease) {
  std::vector<testing::PackageFile> files = testing::windows_files();
  files.push_back({"big.dat", std::string(200000, 'b'), 420});
  const std::string payload = testing::compiled_package(files, "1.19.23", kTarget);
  const Json manifest = entry(payload);
  fs::create_directories(versions());
  {
    testing::FileSizeLimit limit(100000);
    try {
      install_native(ctx_, payload, manifest);
      ADD_FAILURE() << "installed past the file-size limit";
    } catch (const OsError& e) {
      EXPECT_EQ(e.code(), std::errc::file_too_large) << e.what();
    }
  }
  EXPECT_FALSE(staging_left());
  EXPECT_TRUE(fs::is_empty(versions()));
  EXPECT_FALSE(fs::exists(ctx_.data_root / "current.json"));
}

TEST_F(InstallNative, AFailedPointerWriteKeepsTheReleaseAndTheNextInstallMendsIt) {
  const std::string payload = package();
  fs::create_directories(ctx_.data_root / "current.json" / "in the way");
  EXPECT_THROW(install(payload), OsError);
  EXPECT_EQ(mode_of(release(payload) / "Varnlo.exe"), 0755u);
  EXPECT_FALSE(staging_left());
  fs::remove_all(ctx_.data_root / "current.json");
  const fs::path exe = install(payload);
  EXPECT_EQ(installed_entry(kTarget, "1.19.22", ctx_.data_root), exe);
}

TEST_F(InstallNative, EarlierReleasesStay) {
  const std::string older = package("1.19.23");
  const std::string newer = package("1.19.24");
  install(older);
  install(newer, "1.19.24");
  EXPECT_EQ(read_file(release(older) / "lib" / "core.dll"), "MZ library");
  EXPECT_TRUE(fs::exists(release(newer, "1.19.24") / "Varnlo.exe"));
  EXPECT_EQ(installed_entry(kTarget, "1.19.22", ctx_.data_root),
            release(newer, "1.19.24") / "Varnlo.exe");
}

TEST_F(InstallNative, AnEmptyRootMeansTheDataRoot) {
  const testing::ScopedVariable local("LOCALAPPDATA", dir_.path().string());
  ctx_.data_root.clear();
  const fs::path exe = install(package());
  EXPECT_EQ(exe.parent_path().parent_path(), dir_ / "Varnlo" / "versions");
  EXPECT_TRUE(fs::exists(dir_ / "Varnlo" / "current.json"));
}

TEST_F(InstallNative, ANotNewerEntryDownloadsNothing) {
  // The update host does not exist: any download would fail with another text.
  const std::string payload = package("1.19.22");
  try {
    download_native(ctx_, entry(payload, "1.19.22"), kTarget, "1.19.22");
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), kNotNewer);
  }
  EXPECT_FALSE(fs::exists(ctx_.data_root));
}

// The update server on the loopback address, with the release 1.19.23 installed from it.
class InstallNativeServed : public ::testing::Test {
 protected:
  InstallNativeServed() {
    ctx_.version = "1.19.22";
    ctx_.target = kTarget;
    ctx_.ca_file = ca_.cert_file();
    ctx_.update_host = "127.0.0.1:" + std::to_string(server_.port(0));
    ctx_.data_root = dir_ / "data";
    download_and_install(ctx_, serve(testing::windows_files(), "1.19.23"), dir_ / "ignored");
  }

  // Puts the package of `files` on the server; returns its feed entry.
  Json serve(const std::vector<testing::PackageFile>& files, const std::string& version) {
    const std::string payload = testing::compiled_package(files, version, kTarget);
    const fs::path folder = server_.root() / "downloads" / "varnlo-native" / kTarget;
    fs::create_directories(folder);
    write_file(folder / ("Varnlo-windows-x64-" + version + ".zip"), payload);
    return testing::compiled_entry(ctx_, payload, version, kTarget);
  }
  std::string install_error(const Json& manifest) {
    try {
      download_and_install(ctx_, manifest, dir_ / "ignored");
      return "";
    } catch (const Error& e) {
      return e.what();
    }
  }

  testing::TempDir dir_;
  testing::TestCa ca_{dir_.path(), "main"};
  testing::NginxServer server_{dir_ / "nginx", {{ca_.issue("site", {"127.0.0.1"}), ""}}};
  UpdateContext ctx_;
};

// Names Windows would open as another file than the one verified (a path cut at a zero byte, a
// device, a short name) are refused before anything reaches the disk; names that only look like
// them install.
TEST_F(InstallNativeServed, NamesWindowsReadsAsAnotherFileInstallNothing) {
  const auto before = tree(ctx_.data_root);
  for (const testing::RefusedName& name : testing::refused_names()) {
    SCOPED_TRACE(name.path);
    std::vector<testing::PackageFile> files = testing::windows_files();
    files.push_back({name.path, "not a program", 493, name.utf8_name});
    EXPECT_EQ(install_error(serve(files, "1.19.24")), name.compiled_error);
    EXPECT_EQ(tree(ctx_.data_root), before);
  }
  for (const std::string& path : testing::accepted_lookalike_names()) {
    SCOPED_TRACE(path);
    std::vector<testing::PackageFile> files = testing::windows_files();
    files.push_back({path, "an ordinary file", 420});
    const fs::path exe = download_and_install(ctx_, serve(files, "1.19.24"), dir_ / "ignored");
    EXPECT_EQ(read_file(exe.parent_path() / path), "an ordinary file");
    EXPECT_EQ(installed_entry(kTarget, "1.19.22", ctx_.data_root), exe);
  }
}

// A system write that takes nothing fails the installation instead of hanging it: at the first
// staged file nothing under the data root changes; at the pointer the new release folder stays
// complete and the pointer keeps naming the old release.
TEST_F(InstallNativeServed, AWriteThatTakesNothingKeepsTheOldRelease) {
  const Json newer = serve(testing::windows_files(), "1.19.24");
  const fs::path old_exe = *installed_entry(kTarget, "1.19.22", ctx_.data_root);
  const std::string pointer = read_file(ctx_.data_root / "current.json");
  const auto before = tree(ctx_.data_root);
  const int staged_files = static_cast<int>(testing::windows_files().size());
  for (const int nothing_at : {1, staged_files + 1}) {
    SCOPED_TRACE(nothing_at);
    fs::remove_all(ctx_.data_root / "versions" / release_folder_name(newer));
    {
      testing::WriteStandIn stand_in(0, nothing_at);
      try {
        download_and_install(ctx_, newer, dir_ / "ignored");
        ADD_FAILURE() << "installed through a write that took nothing";
      } catch (const OsError& e) {
        EXPECT_EQ(e.code(), std::errc::io_error) << e.what();
      }
    }
    EXPECT_EQ(read_file(ctx_.data_root / "current.json"), pointer);
    EXPECT_EQ(installed_entry(kTarget, "1.19.22", ctx_.data_root), old_exe);
    auto after = tree(ctx_.data_root);
    if (nothing_at > staged_files) {
      const std::string folder = "versions/" + release_folder_name(newer);
      EXPECT_EQ(read_file(ctx_.data_root / folder / "Varnlo.exe"),
                testing::windows_files()[0].content);
      std::erase_if(after, [&](const auto& e) { return e.first.starts_with(folder); });
    }
    EXPECT_EQ(after, before);
  }
}

// Check, download and install against nginx on the loopback address, as the window's jobs do.
TEST(InstallNativeLoopback, FromTheFeedToTheHandOffEntry) {
  testing::TempDir dir;
  testing::TestCa ca(dir.path(), "main");
  testing::NginxServer server(dir / "nginx", {{ca.issue("site", {"127.0.0.1"}), ""}});
  UpdateContext ctx;
  ctx.version = "1.19.22";
  ctx.target = kTarget;
  ctx.ca_file = ca.cert_file();
  ctx.update_host = "127.0.0.1:" + std::to_string(server.port(0));
  ctx.data_root = dir / "data";
  const std::string payload =
      testing::compiled_package(testing::windows_files(), "1.19.23", kTarget);
  const Json manifest = testing::compiled_entry(ctx, payload, "1.19.23", kTarget);
  const fs::path folder = server.root() / "downloads" / "varnlo-native" / kTarget;
  fs::create_directories(folder);
  write_file(folder / "latest.json", manifest.dump());
  write_file(folder / "Varnlo-windows-x64-1.19.23.zip", payload);

  const std::optional<Json> found = check_update(ctx);
  ASSERT_TRUE(found);
  const fs::path exe = download_and_install(ctx, *found, dir / "ignored");
  const std::string name = release_folder_name(manifest);
  EXPECT_EQ(exe, ctx.data_root / "versions" / name / "Varnlo.exe");
  EXPECT_EQ(mode_of(exe), 0755u);
  EXPECT_EQ(mode_of(exe.parent_path() / "lib" / "core.dll"), 0644u);
  EXPECT_EQ(read_file(exe.parent_path() / "certs" / "cacert.pem"), "-----BEGIN CERTIFICATE-----\n");
  EXPECT_EQ(read_file(ctx.data_root / "current.json"),
            R"({"version": "1.19.23", "target": "windows-x64", "directory": ")" + name + R"("})");
  EXPECT_FALSE(fs::exists(dir / "ignored"));
  EXPECT_EQ(installed_entry(kTarget, "1.19.22", ctx.data_root), exe);
  EXPECT_EQ(launch_command(exe, kTarget), std::vector<std::string>{exe.string()});
  // Installed once, the same entry is no longer newer for the release it installed.
  EXPECT_FALSE(installed_entry(kTarget, "1.19.23", ctx.data_root));
}

// The same road where the package's answer carries a second Content-Length beside the file's own.
TEST(InstallNativeLoopback, APackageThatGivesTwoLengthsIsAFailedDownloadAndWritesNothing) {
  testing::TempDir dir;
  testing::TestCa ca(dir.path(), "main");
  testing::NginxServer server(
      dir / "nginx",
      {{ca.issue("site", {"127.0.0.1"}), "location ~ \\.zip$ { add_header Content-Length 100; }"}});
  UpdateContext ctx;
  ctx.version = "1.19.22";
  ctx.target = kTarget;
  ctx.ca_file = ca.cert_file();
  ctx.update_host = "127.0.0.1:" + std::to_string(server.port(0));
  ctx.data_root = dir / "data";
  const std::string payload =
      testing::compiled_package(testing::windows_files(), "1.19.23", kTarget);
  const fs::path folder = server.root() / "downloads" / "varnlo-native" / kTarget;
  fs::create_directories(folder);
  write_file(folder / "latest.json",
             testing::compiled_entry(ctx, payload, "1.19.23", kTarget).dump());
  write_file(folder / "Varnlo-windows-x64-1.19.23.zip", payload);

  const std::optional<Json> found = check_update(ctx);
  ASSERT_TRUE(found);
  try {
    download_and_install(ctx, *found, dir / "ignored");
    FAIL();
  } catch (const OsError& e) {
    EXPECT_STREQ(e.what(), kUnclearLength);
  }
  EXPECT_FALSE(fs::exists(ctx.data_root));
  EXPECT_FALSE(fs::exists(dir / "ignored"));
}

}  // namespace
}  // namespace varn
