// Tcl and Tk as the Windows program loads them: tcl86.dll and tk86.dll from the program's own
// folder, their script libraries from lib/ beside it (the build copies all of them next to this
// test program, as the release layout has them next to Varnlo.exe).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui/tk/interp.h"

namespace varn {
namespace {

namespace fs = std::filesystem;

// Tcl's paths are UTF-8.
fs::path from_tcl(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

TEST(TkOnWindows, ScriptLibrariesComeFromBesideTheProgram) {
  tk::Interp tk;
  const fs::path exe = from_tcl(tk.call({"info", "nameofexecutable"}).text());
  const fs::path beside = exe.parent_path() / "lib";
  const auto same = [](const std::string& tcl_path, const fs::path& expected) {
    return fs::equivalent(from_tcl(tcl_path), expected);
  };
  EXPECT_TRUE(same(tk.call({"info", "library"}).text(), beside / "tcl8.6"));
  EXPECT_TRUE(same(tk.call({"set", "tk_library"}).text(), beside / "tk8.6"));
  EXPECT_EQ(tk.call({"tk", "windowingsystem"}).text(), "win32");
  // A module from Tcl's module folder (lib/tcl8) loads too.
  EXPECT_FALSE(tk.call({"package", "require", "msgcat"}).text().empty());
}

}  // namespace
}  // namespace varn
