#include "update/hand_off.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/error.h"
#include "core/file_io.h"
#include "support/temp_dir.h"
#include "support/update/nginx_server.h"
#include "support/update/scoped_variable.h"
#include "update/fetch.h"
#include "update/install_native.h"
#include "update/update_os.h"

namespace varn {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ScopedVariable;
using testing::write_file;

constexpr char kTarget[] = "windows-x64";
const std::string kHex = "0123456789abcdef";

std::string dir_of(const std::string& version) { return "windows-x64-" + version + "-" + kHex; }

// A pointer padded with spaces before its closing brace to exactly `size` bytes.
std::string padded(const std::string& pointer, std::size_t size) {
  std::string text = pointer;
  text.insert(text.size() - 1, size - text.size(), ' ');
  return text;
}

TEST(InstalledEntry, ThePointerMustBeWholeValidAndNewer) {
  testing::TempDir dir;
  const fs::path root = dir / "data";
  const auto release = [&](const std::string& version) {
    fs::create_directories(root / "versions" / dir_of(version));
    return root / "versions" / dir_of(version) / "Varnlo.exe";
  };
  for (const char* v : {"1.19.21", "1.19.22", "1.19.23"}) write_file(release(v), "MZ");
  release("1.19.24");  // no executable
  write_file(root / "elsewhere.exe", "MZ");
  fs::create_symlink(root / "elsewhere.exe", release("1.19.25"));
  fs::create_directory(release("1.19.26"));

  const std::string good = pointer_bytes("1.19.23", kTarget, dir_of("1.19.23"));
  struct Row {
    const char* what;
    std::optional<std::string> pointer;  // nullopt: no "current.json"
    std::string found;                   // the version whose executable is returned, or ""
    std::string current = "1.19.22";
    bool allow_same = false;
  };
  const Row rows[] = {
      {"no pointer", std::nullopt, ""},
      {"newer", good, "1.19.23"},
      {"4096 bytes", padded(good, 4096), "1.19.23"},
      {"4097 bytes", padded(good, 4097), ""},
      {"not JSON", good.substr(0, good.size() - 1), ""},
      {"not an object", "[" + good + "]", ""},
      {"a fourth member",
       R"({"version": "1.19.23", "target": "windows-x64", "directory": ")" + dir_of("1.19.23") +
           R"(", "extra": 1})",
       ""},
      {"no directory", R"({"version": "1.19.23", "target": "windows-x64"})", ""},
      {"another target", pointer_bytes("1.19.23", "macos-x64", dir_of("1.19.23")), ""},
      {"a directory of another version", pointer_bytes("1.19.23", kTarget, dir_of("1.19.21")), ""},
      {"upper-case digits",
       pointer_bytes("1.19.23", kTarget, "windows-x64-1.19.23-0123456789ABCDEF"), ""},
      {"15 digits", pointer_bytes("1.19.23", kTarget, "windows-x64-1.19.23-0123456789abcde"), ""},
      {"17 digits", pointer_bytes("1.19.23", kTarget, "windows-x64-1.19.23-0123456789abcdef0"), ""},
      {"a path that climbs out",
       pointer_bytes("1.19.23", kTarget, "../versions/" + dir_of("1.19.23")), ""},
      {"a version that is a number",
       R"({"version": 1.19, "target": "windows-x64", "directory": ")" + dir_of("1.19.23") + R"("})",
       ""},
      {"a malformed version", pointer_bytes("1.19", kTarget, "windows-x64-1.19-" + kHex), ""},
      {"the running version", pointer_bytes("1.19.22", kTarget, dir_of("1.19.22")), ""},
      {"the running version, same allowed", pointer_bytes("1.19.22", kTarget, dir_of("1.19.22")),
       "1.19.22", "1.19.22", true},
      {"older", pointer_bytes("1.19.21", kTarget, dir_of("1.19.21")), ""},
      {"a malformed running version", good, "", "1.19"},
      {"no executable", pointer_bytes("1.19.24", kTarget, dir_of("1.19.24")), ""},
      {"the executable is a link", pointer_bytes("1.19.25", kTarget, dir_of("1.19.25")), ""},
      {"the executable is a folder", pointer_bytes("1.19.26", kTarget, dir_of("1.19.26")), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(root / "current.json");
    if (row.pointer) atomic_bytes(root / "current.json", *row.pointer);
    const auto entry = installed_entry(kTarget, row.current, root, row.allow_same);
    if (row.found.empty()) {
      EXPECT_FALSE(entry) << *entry;
    } else {
      EXPECT_EQ(entry, release(row.found));
    }
    if (row.pointer) {
      EXPECT_EQ(read_file(root / "current.json"), *row.pointer);
    }
  }
}

TEST(LaunchCommand, TheExecutableAloneOrTheBundleThroughOpen) {
  const fs::path windows = "/d/versions/windows-x64-1.19.23-" + kHex + "/Varnlo.exe";
  EXPECT_EQ(launch_command(windows, "windows-x64"), std::vector<std::string>{windows.string()});
  const fs::path mac =
      "/d/versions/macos-arm64-1.19.23-" + kHex + "/Varnlo.app/Contents/MacOS/Varnlo";
  EXPECT_EQ(launch_command(mac, "macos-arm64"),
            (std::vector<std::string>{"/usr/bin/open", "-n",
                                      "/d/versions/macos-arm64-1.19.23-" + kHex + "/Varnlo.app"}));
}

// A release executable stood in for by the probe program, in a data root whose path a shell
// would split and expand.
class HandOff : public ::testing::Test {
 protected:
  HandOff() {
    root_ = dir_ / "data root; $(touch injected) 'x";
    exe_ = root_ / "versions" / dir_of("1.19.23") / "Varnlo.exe";
    fs::create_directories(exe_.parent_path());
    fs::copy_file(VARNLO_SPAWN_PROBE, exe_);
    fs::permissions(exe_, fs::perms(0755));
    atomic_bytes(root_ / "current.json", pointer_bytes("1.19.23", kTarget, dir_of("1.19.23")));
    ctx_.version = "1.19.22";
    ctx_.target = kTarget;
    ctx_.data_root = root_;
    ctx_.program_folder = dir_ / "program";
  }

  // What the probe recorded, waiting up to ten seconds for it.
  std::string probe_record() const {
    const fs::path out = dir_ / "probe.txt";
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return read_file(out);
  }

  testing::TempDir dir_;
  fs::path root_;
  fs::path exe_;
  UpdateContext ctx_;
  ScopedVariable probe_{"VARNLO_PROBE_OUT", (dir_ / "probe.txt").string()};
  ScopedVariable cert_{"SSL_CERT_FILE", "/older/release/cacert.pem"};
};

TEST_F(HandOff, StartsTheNewerReleaseWithNoArgumentsAndExitsZero) {
  EXPECT_EQ(hand_off_at_start(ctx_), 0);
  const std::string record = probe_record();
  // The child was started by this process and is reaped here; it ended well.
  int status = -1;
  ASSERT_GT(::waitpid(-1, &status, 0), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(record, "argc=1\nargv0=" + exe_.string() + "\ncwd=" + fs::current_path().string() +
                        "\ncert=/older/release/cacert.pem\n");
  EXPECT_FALSE(fs::exists(fs::current_path() / "injected"));
  EXPECT_TRUE(ctx_.ca_file.empty());  // no certificate set-up on a hand-off
}

TEST_F(HandOff, WithoutANewerReleaseTheStartGoesOnWithItsOwnCertificates) {
  ctx_.version = "1.19.23";
  std::vector<std::vector<std::string>> started;
  ctx_.spawner = [&](const std::vector<std::string>& argv) { started.push_back(argv); };
  EXPECT_EQ(hand_off_at_start(ctx_), std::nullopt);
  const fs::path bundle = dir_ / "program" / "certs" / "cacert.pem";
  EXPECT_EQ(std::getenv("SSL_CERT_FILE"), bundle.string());
  EXPECT_EQ(ctx_.ca_file, bundle);
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(start_installed_release(ctx_));
  ctx_.version = "1.19.22";
  EXPECT_TRUE(start_installed_release(ctx_));
  EXPECT_EQ(started, std::vector<std::vector<std::string>>{{exe_.string()}});
}

TEST_F(HandOff, AFolderReleaseNeitherHandsOffNorSetsCertificates) {
  ctx_.target.clear();
  ctx_.spawner = [](const std::vector<std::string>&) { ADD_FAILURE() << "started a program"; };
  EXPECT_EQ(hand_off_at_start(ctx_), std::nullopt);
  EXPECT_EQ(std::getenv("SSL_CERT_FILE"), std::string("/older/release/cacert.pem"));
  EXPECT_TRUE(ctx_.ca_file.empty());
}

TEST(StartProgram, AMissingProgramIsAnOsError) {
  testing::TempDir dir;
  try {
    start_program({(dir / "absent").string()});
    FAIL();
  } catch (const OsError& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory) << e.what();
  }
}

// The bundle beside the executable is what update connections trust afterwards.
TEST(SetupCertificates, TheFetchTrustsTheReleasesBundle) {
  testing::TempDir dir;
  testing::TestCa ca(dir.path(), "main");
  testing::NginxServer server(dir / "nginx", {{ca.issue("site", {"127.0.0.1"}), ""}});
  write_file(server.root() / "x", "body");
  fs::create_directories(dir / "program" / "certs");
  fs::copy_file(ca.cert_file(), dir / "program" / "certs" / "cacert.pem");
  const ScopedVariable cert("SSL_CERT_FILE", std::nullopt);
  UpdateContext ctx;
  ctx.version = "1.19.22";
  ctx.target = kTarget;
  ctx.program_folder = dir / "program";
  EXPECT_THROW(fetch(ctx, server.url(0, "/x"), 100), OsError);  // no CA file yet
  setup_certificates(ctx);
  EXPECT_EQ(fetch(ctx, server.url(0, "/x"), 100), "body");
  EXPECT_EQ(std::getenv("SSL_CERT_FILE"), (dir / "program" / "certs" / "cacert.pem").string());
}

}  // namespace
}  // namespace varn
