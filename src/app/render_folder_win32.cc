// The render check's folder on Windows: CreateDirectoryW under a random name, which fails when the
// name is taken, so no other process's folder is ever reused. The folder takes the access rules
// of the user's temporary folder it is made in, which only that user (and the system) may enter.
#include <string>

#include "app/render_folder.h"
#include "core/error.h"
#include "update/update_os.h"

namespace varn::app {

std::filesystem::path make_render_folder(const std::filesystem::path& parent) {
  try {
    return create_temp_folder(parent, kRenderFolderPrefix);
  } catch (const OsError& e) {
    throw OsError("The render check could not make a temporary folder in " + path_text(parent) +
                      ": " + e.code().message() + ".",
                  e.code());
  }
}

}  // namespace varn::app
