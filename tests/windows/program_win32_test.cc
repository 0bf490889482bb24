// varnlo.exe as a whole Windows program: the render check leaves its temporary folder empty, the
// normal start maps the window (captured into the build folder) and the window-manager close ends
// it with status 0. With the installed release folder (VARNLO_RELEASE_TREE, made by cmake
// --install before these run): the folder passes the compiled-release verification; and with the
// loopback update server (VARNLO_UPDATE_SERVER), a newer release made from it is found, downloaded
// and installed into this user's data root and takes over the next normal start.
//
// The children get their own TEMP, TMP and LOCALAPPDATA, so nothing they write lands in the Wine
// prefix's shared folders or the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/switches.h"
#include "core/json.h"
#include "desktop/desktop.h"
#include "support/temp_dir.h"
#include "support/ui/tk/screenshot.h"
#include "support/update/zip_builder.h"
#include "update/hand_off.h"
#include "update/install_native.h"
#include "update/native_feed.h"
#include "update/native_files.h"
#include "update/sha256.h"
#include "update/update_context.h"
#include "update/update_os.h"
#include "update/version.h"
#include "varnlo/build_info.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varn::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = VARNLO_PROGRAM;

using Environment = std::vector<std::pair<std::wstring, std::wstring>>;

// A program started with pipes for its standard output and error, and this process's environment
// with `overrides` in place. Killed if it still runs when the object goes.
class Child {
 public:
  Child(const fs::path& program, const std::vector<std::wstring>& args,
        const Environment& overrides) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_write = nullptr;
    HANDLE err_write = nullptr;
    if (!::CreatePipe(&out_read_, &out_write, &inherit, 0) ||
        !::CreatePipe(&err_read_, &err_write, &inherit, 0)) {
      throw std::runtime_error("CreatePipe failed");
    }
    ::SetHandleInformation(out_read_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err_read_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    std::wstring command = L"\"" + program.wstring() + L"\"";
    for (const std::wstring& a : args) command += L" " + a;
    std::wstring block = environment_block(overrides);
    PROCESS_INFORMATION info{};
    const BOOL ok =
        ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &info);
    ::CloseHandle(out_write);
    ::CloseHandle(err_write);
    if (!ok) throw std::runtime_error("cannot start " + program.string());
    ::CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
  }
  ~Child() {
    if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_, 99);
      ::WaitForSingleObject(process_, 5000);
    }
    ::CloseHandle(process_);
    ::CloseHandle(out_read_);
    ::CloseHandle(err_read_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  DWORD id() const { return id_; }
  // The exit status, or nullopt when it still runs after `seconds`.
  std::optional<DWORD> wait(double seconds) {
    if (::WaitForSingleObject(process_, static_cast<DWORD>(seconds * 1000)) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD status = 0;
    ::GetExitCodeProcess(process_, &status);
    return status;
  }
  // What it wrote, read once it has ended (the few lines fit the pipe's buffer).
  std::string output() { return drain(out_read_); }
  std::string errors() { return drain(err_read_); }

 private:
  static std::string drain(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      text.append(buffer, got);
    }
    return text;
  }
  static std::wstring environment_block(const Environment& overrides) {
    std::wstring block;
    wchar_t* current = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = current; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      const std::wstring text = entry;
      bool replaced = false;
      for (const auto& [name, value] : overrides) {
        replaced = replaced || (text.size() > name.size() && text[name.size()] == L'=' &&
                                ::_wcsnicmp(text.c_str(), name.c_str(), name.size()) == 0);
      }
      if (!replaced) block += text + L'\0';
    }
    ::FreeEnvironmentStringsW(current);
    for (const auto& [name, value] : overrides) block += name + L"=" + value + L'\0';
    block += L'\0';
    return block;
  }

  HANDLE process_ = nullptr;
  HANDLE out_read_ = nullptr;
  HANDLE err_read_ = nullptr;
  DWORD id_ = 0;
};

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(entry.path(), folder).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Checks `done` every 50 ms until it holds or `seconds` have passed; false on time-out.
bool wait_until(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The visible top-level window of process `id` whose title begins "Varnlo", within `seconds`.
HWND wait_for_window(DWORD id, double seconds) {
  struct Search {
    DWORD id;
    HWND found;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    Search search{id, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(window, &owner);
          wchar_t title[64] = {};
          ::GetWindowTextW(window, title, 64);
          if (owner == s->id && ::IsWindowVisible(window) &&
              std::wstring_view(title).starts_with(L"Varnlo")) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return nullptr;
}

tk::RgbaImage image_of(const ScreenFrame& frame) {
  tk::RgbaImage image(frame.width, frame.height);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const Rgb p = frame.pixel(x, y);
      image.set(x, y,
                {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                 static_cast<std::uint8_t>(p.b), 255});
    }
  }
  return image;
}

// Started from a console with no handles of its own, the windowed program attaches to that
// console and its pass line appears there.
TEST(WindowsProgram, TheImportCheckStartedFromAConsoleWritesItsLineIntoThatConsole) {
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole());
  struct Release {
    ~Release() { ::FreeConsole(); }
  } release;
  const HANDLE screen =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // all three null: nothing given
  std::wstring command = L"\"" + kProgram.wstring() + L"\" --check";
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(::CreateProcessW(kProgram.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &info));
  ::CloseHandle(info.hThread);
  ASSERT_EQ(::WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
  DWORD status = 1;
  ::GetExitCodeProcess(info.hProcess, &status);
  ::CloseHandle(info.hProcess);
  EXPECT_EQ(status, 0u);

  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(screen, &buffer));
  const DWORD cells = static_cast<DWORD>(buffer.dwSize.X) * 5;  // the first five rows
  std::wstring text(cells, L' ');
  DWORD read = 0;
  ASSERT_TRUE(::ReadConsoleOutputCharacterW(screen, text.data(), cells, {0, 0}, &read));
  ::CloseHandle(screen);
  const std::wstring line = L"Varnlo import check passed. " + text_path(build::VERSION).wstring() +
                            L" " + text_path(build::TARGET).wstring();
  EXPECT_NE(text.find(line), std::wstring::npos) << path_text(fs::path(text.substr(0, 400)));
}

// Runs `program --render-check` with its temporary and data folders in `temp` and `local`, and
// checks that it passed.
void expect_render_check_passes(const fs::path& program_path, const TempDir& temp,
                                const TempDir& local) {
  Child program(program_path, {L"--render-check"},
                {{L"TEMP", temp.path().wstring()},
                 {L"TMP", temp.path().wstring()},
                 {L"LOCALAPPDATA", local.path().wstring()}});
  const std::optional<DWORD> status = program.wait(120);
  ASSERT_TRUE(status.has_value()) << "the render check did not end";
  EXPECT_EQ(*status, 0u) << program.errors();
  // The C runtime writes text mode: the line ends in CR LF.
  EXPECT_EQ(program.output(), std::string(app::kRenderPassLine) + "\r\n");
}

TEST(WindowsProgram, RenderCheckPassesAndLeavesItsTemporaryFolderEmpty) {
  TempDir temp;
  TempDir local;
  expect_render_check_passes(kProgram, temp, local);
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{});
  EXPECT_EQ(names_in(local.path()), std::vector<std::string>{});
}

TEST(WindowsProgram, NormalStartMapsTheWindowAndItsCloseEndsTheProgramWithStatusZero) {
  TempDir temp;
  TempDir local;
  Child program(kProgram, {},
                {{L"TEMP", temp.path().wstring()},
                 {L"TMP", temp.path().wstring()},
                 {L"LOCALAPPDATA", local.path().wstring()}});
  const HWND window = wait_for_window(program.id(), 60);
  ASSERT_NE(window, nullptr) << "no window was mapped";
  // In front, then drawn: two captures 200 ms apart that agree and show more than one colour.
  // (Closing during the first update check, 1.5 s after the start, also ends with status 0.)
  ::SetForegroundWindow(window);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == window; }, 30));
  RECT r{};
  ASSERT_TRUE(::GetWindowRect(window, &r));
  Desktop desktop;
  const auto capture = [&] {
    return image_of(desktop.region(r.left, r.top, r.right - r.left, r.bottom - r.top));
  };
  tk::RgbaImage shot = capture();
  const bool drawn = wait_until(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tk::RgbaImage next = capture();
        const bool settled =
            next == shot && next.at(0, 0) != next.at(next.width() / 2, next.height() / 2);
        shot = std::move(next);
        return settled;
      },
      60);
  const fs::path png = test::write_png(shot, "windows_program_started");
  EXPECT_TRUE(fs::exists(png));
  // The window shows more than one colour: it was drawn, not just mapped.
  EXPECT_TRUE(drawn) << "the window's pixels did not settle into a drawn frame";

  ASSERT_TRUE(::PostMessageW(window, WM_CLOSE, 0, 0));
  const std::optional<DWORD> status = program.wait(60);
  ASSERT_TRUE(status.has_value()) << "the program did not end after WM_CLOSE";
  EXPECT_EQ(*status, 0u) << program.errors();
  EXPECT_EQ(program.output(), "");
  // A compiled release keeps its settings in the data root under LOCALAPPDATA.
  EXPECT_TRUE(fs::is_directory(local.path() / "Varnlo" / "settings"))
      << ::testing::PrintToString(names_in(local.path()));
}

// --- the installed release folder ---------------------------------------------------------

// The release folder that cmake --install made (VARNLO_RELEASE_TREE).
fs::path release_tree() {
  const std::optional<std::string> tree = environment_variable("VARNLO_RELEASE_TREE");
  if (!tree) throw std::runtime_error("VARNLO_RELEASE_TREE names no installed release folder");
  return text_path(*tree);
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of `tree` (relative path with "/" -> content), in sorted order.
std::vector<std::pair<std::string, std::string>> files_of(const fs::path& tree) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    if (!entry.is_regular_file()) continue;
    files.emplace_back(fs::relative(entry.path(), tree).generic_string(), file_bytes(entry.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct Package {
  std::string zip;
  Json manifest;
};

// The files as a compiled-release package of `version` (each below "Varnlo/") and its feed entry.
Package package_of(const UpdateContext& ctx,
                   const std::vector<std::pair<std::string, std::string>>& files,
                   const std::string& version) {
  std::vector<ZipEntry> entries;
  for (const auto& [path, content] : files)
    entries.push_back(zip_file("Varnlo/" + path, content).deflated());
  Package package;
  package.zip = build_zip(entries);
  package.manifest = Json::object();
  package.manifest["app"] = "Varnlo";
  package.manifest["format"] = kNativeFormat;
  package.manifest["target"] = build::TARGET;
  package.manifest["version"] = version;
  package.manifest["url"] = native_package_url(ctx, build::TARGET, version);
  package.manifest["sha256"] = sha256_hex(package.zip);
  package.manifest["size"] = static_cast<std::int64_t>(package.zip.size());
  return package;
}

UpdateContext release_context() {
  UpdateContext ctx;
  ctx.version = build::VERSION;
  ctx.target = build::TARGET;
  ctx.update_host = "127.0.0.1:9";  // only to form the package address; nothing connects
  return ctx;
}

TEST(WindowsRelease, TheInstalledFolderIsAPackageThatPassesTheCompiledReleaseVerification) {
  const auto files = files_of(release_tree());
  const UpdateContext ctx = release_context();
  const Package package = package_of(ctx, files, build::VERSION);
  std::vector<NativeFile> verified;
  ASSERT_NO_THROW(verified = native_files(ctx, package.zip, package.manifest));
  // Every file but the index itself, each with the mode its kind needs.
  ASSERT_EQ(verified.size() + 1, files.size());
  std::vector<std::string> present;
  for (const NativeFile& file : verified) {
    present.push_back(file.path);
    const bool program = file.path.ends_with(".exe") || file.path.ends_with(".dll");
    EXPECT_EQ(file.mode, program ? 493 : 420) << file.path;
  }
  for (const char* needed : {"Varnlo.exe", "tcl86.dll", "tk86.dll", "lib/tcl8.6/init.tcl",
                             "lib/tk8.6/tk.tcl", "certs/cacert.pem"}) {
    EXPECT_NE(std::find(present.begin(), present.end(), needed), present.end()) << needed;
  }
  // A windowed program: the optional header's subsystem field (68 bytes into it, after the
  // 4-byte signature and the 20-byte file header) holds IMAGE_SUBSYSTEM_WINDOWS_GUI, so no
  // console window opens when the player starts it.
  const auto exe = std::find_if(verified.begin(), verified.end(),
                                [](const NativeFile& f) { return f.path == "Varnlo.exe"; });
  ASSERT_NE(exe, verified.end());
  const std::string& image = exe->content;
  ASSERT_GT(image.size(), 0x40u);
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(image.at(at + i));
    return v;
  };
  const std::size_t pe = u32(0x3C);
  ASSERT_EQ(image.substr(pe, 4), std::string("PE\0\0", 4));
  EXPECT_EQ(u32(pe + 24 + 68) & 0xFFFF, static_cast<std::uint32_t>(IMAGE_SUBSYSTEM_WINDOWS_GUI));
}

// The release folder is whole by itself: its Varnlo.exe finds the DLLs and the script libraries
// beside it and builds its window in the render check.
TEST(WindowsRelease, TheInstalledProgramRunsFromItsOwnFolder) {
  TempDir temp;
  TempDir local;
  expect_render_check_passes(release_tree() / "Varnlo.exe", temp, local);
}

// The loopback server's folder (VARNLO_UPDATE_SERVER, tests/windows/update_server.cmake).
fs::path update_server() {
  const std::optional<std::string> dir = environment_variable("VARNLO_UPDATE_SERVER");
  if (!dir) throw std::runtime_error("VARNLO_UPDATE_SERVER names no update server folder");
  return text_path(*dir);
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

TEST(WindowsUpdate, AnUpdateFromTheLoopbackServerInstallsAndTakesOverTheNextStart) {
  // The newer release: the installed folder with its executable replaced by a probe that writes
  // down how it was started, and the next patch version in its index.
  const ReleaseVersion running = version(build::VERSION);
  const std::string newer = std::to_string(running.major) + "." + std::to_string(running.minor) +
                            "." + std::to_string(running.patch + 1);
  auto files = files_of(release_tree());
  const std::string probe = file_bytes(text_path(VARNLO_SPAWN_PROBE_PATH));
  for (auto& [path, content] : files) {
    if (path == "Varnlo.exe") content = probe;
  }
  for (auto& [path, content] : files) {
    if (path != "release.json") continue;
    Json index = Json::parse(content);
    index["version"] = newer;
    index["files"]["Varnlo.exe"]["sha256"] = sha256_hex(probe);
    content = index.dump();
  }
  // Published on the loopback server, which only the run's own CA vouches for.
  const fs::path server = update_server();
  UpdateContext ctx;
  ctx.version = build::VERSION;
  ctx.target = build::TARGET;
  ctx.update_host = file_bytes(server / "authority");
  ctx.ca_file = server / "ca.pem";
  ctx.read_timeout = std::chrono::milliseconds(10000);
  const Package package = package_of(ctx, files, newer);
  const std::string folder = "root/downloads/varnlo-native/" + std::string(build::TARGET);
  write_bytes(server / folder / "latest.json", package.manifest.dump());
  write_bytes(server / folder / ("Varnlo-" + std::string(build::TARGET) + "-" + newer + ".zip"),
              package.zip);

  // The check finds it; the installation puts it into this user's data root, LOCALAPPDATA's
  // "Varnlo" folder.
  TempDir local;
  const std::optional<std::string> saved = environment_variable("LOCALAPPDATA");
  set_environment_variable("LOCALAPPDATA", path_text(local.path()));
  std::optional<Json> offered;
  fs::path installed;
  try {
    offered = check_native_update(ctx, build::TARGET, build::VERSION);
    if (offered) installed = download_native(ctx, *offered, build::TARGET, build::VERSION);
  } catch (...) {
    set_environment_variable("LOCALAPPDATA", saved.value_or(""));
    throw;
  }
  set_environment_variable("LOCALAPPDATA", saved.value_or(""));
  ASSERT_TRUE(offered.has_value()) << "the feed offered nothing newer";
  EXPECT_EQ(*offered, package.manifest);
  EXPECT_EQ(installed, local.path() / "Varnlo" / "versions" /
                           release_folder_name(package.manifest) / "Varnlo.exe");
  EXPECT_EQ(file_bytes(local.path() / "Varnlo" / "current.json"),
            pointer_bytes(newer, build::TARGET, release_folder_name(package.manifest)));

  // The next start of this release hands off to it and ends at once, with no window.
  const fs::path report = local.path() / "probe.txt";
  TempDir temp;
  Child program(kProgram, {L"--migrate-from=nowhere"},
                {{L"TEMP", temp.path().wstring()},
                 {L"TMP", temp.path().wstring()},
                 {L"LOCALAPPDATA", local.path().wstring()},
                 {L"VARNLO_PROBE_OUT", report.wstring()}});
  const std::optional<DWORD> status = program.wait(60);
  ASSERT_TRUE(status.has_value()) << "the start did not end";
  EXPECT_EQ(*status, 0u) << program.errors();
  EXPECT_EQ(program.output(), "");
  ASSERT_TRUE(wait_until([&] { return fs::exists(report); }, 30))
      << "the installed release was not started";
  const std::string started = file_bytes(report);
  // Started alone: its own path and none of the arguments (no "--migrate-from=").
  EXPECT_NE(started.find("argc=1\n"), std::string::npos) << started;
  EXPECT_NE(started.find("argv0=" + path_text(installed)), std::string::npos) << started;
  // The hand-off came before any settings were migrated or the window was made.
  EXPECT_FALSE(fs::exists(local.path() / "Varnlo" / "settings"));
}

}  // namespace
}  // namespace varn::testing
