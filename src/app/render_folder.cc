#include "app/render_folder.h"

#include <system_error>

#include "core/error.h"

namespace varn::app {

RenderFolder::RenderFolder(const std::filesystem::path& parent)
    : path_(make_render_folder(parent)) {}

RenderFolder::~RenderFolder() {
  if (removed_) return;
  std::error_code ignored;  // an error path is already being reported; nothing more to say
  std::filesystem::remove_all(path_, ignored);
}

void RenderFolder::remove() {
  if (removed_) return;
  // remove_all removes a symbolic link itself and never descends into what it points at.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  if (ec) {
    throw OsError("The render check's folder " + path_.string() +
                  " could not be removed: " + ec.message() + ".");
  }
  removed_ = true;
}

}  // namespace varn::app
