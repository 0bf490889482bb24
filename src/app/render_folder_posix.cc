#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "app/render_folder.h"
#include "core/error.h"

namespace varn::app {

std::filesystem::path make_render_folder(const std::filesystem::path& parent) {
  std::string pattern = (parent / (std::string(kRenderFolderPrefix) + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes the folder with mode 0700 under a name no other process holds.
  if (::mkdtemp(name.data()) == nullptr) {
    const std::error_code code(errno, std::generic_category());
    throw OsError("The render check could not make a temporary folder in " + parent.string() +
                      ": " + code.message() + ".",
                  code);
  }
  return std::filesystem::path(name.data());
}

}  // namespace varn::app
