// Starting a program in a given folder, for the restart into an installed folder release: the
// program's own executable, begun from the program folder so that it finds the files there.
//
//   start_program_in({"/opt/varnlo/varnlo"}, "/home/player/Varnlo");
//
// argv[0] is a path: no shell and no search of PATH; the environment is inherited; the program is
// not waited for.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varn::ui {

// Returns the new process's id. OsError (with the system's reason) when the program cannot be
// started, a missing folder included.
long start_program_in(const std::vector<std::string>& argv, const std::filesystem::path& folder);

}  // namespace varn::ui
