// The command-line switches and the one line the import check prints: shared by every build of
// the program, the Windows cross build of the lower layers included.
//
//   if (choose_branch(argc, argv) == StartBranch::kCheck) {
//     std::fputs(check_line(build::VERSION, build::TARGET).c_str(), stdout);
//     return 0;
//   }
//
// A switch counts only as a whole argument, equal character for character, anywhere in the list,
// the program path included: "--Check", "--checkx" and "x--check" are not switches.
#pragma once

#include <string>
#include <string_view>

namespace varn::app {

inline constexpr std::string_view kCheckSwitch = "--check";
inline constexpr std::string_view kRenderCheckSwitch = "--render-check";
inline constexpr const char* kRenderPassLine =
    "Varnlo hidden render check passed; no game input or network.";

enum class StartBranch { kCheck, kRenderCheck, kNormal };

// Whether `name` is one of the `argc` arguments of `argv` (null entries are skipped).
bool has_switch(int argc, const char* const* argv, std::string_view name);

// The import check when "--check" is given (it wins over "--render-check"), else the render
// check when "--render-check" is given, else the normal start.
StartBranch choose_branch(int argc, const char* const* argv);

// "Varnlo import check passed. " + version + " " + target + "\n"; with an empty target the line
// ends in the space after the version.
std::string check_line(std::string_view version, std::string_view target);

}  // namespace varn::app
