// The render check's private temporary folder: made new under a parent folder with a name that
// begins "varn-render-", readable by its owner only, and removed with everything in it on every
// way out. Links inside it are removed as links; what they point at is never touched.
//
//   RenderFolder folder(std::filesystem::temp_directory_path());
//   write_settings(folder.path() / "Varnlo Settings.json");
//   folder.remove();   // OsError when the folder cannot be removed; the destructor tries again
#pragma once

#include <filesystem>

namespace varn::app {

// Makes a new folder in `parent` named kRenderFolderPrefix and random characters, owner-only
// (mkdtemp on POSIX). OsError when it cannot be made.
std::filesystem::path make_render_folder(const std::filesystem::path& parent);

inline constexpr const char* kRenderFolderPrefix = "varn-render-";

class RenderFolder {
 public:
  // OsError when the folder cannot be made.
  explicit RenderFolder(const std::filesystem::path& parent);
  ~RenderFolder();
  RenderFolder(const RenderFolder&) = delete;
  RenderFolder& operator=(const RenderFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Removes the folder and its contents now; OsError naming the folder when that fails.
  void remove();

 private:
  std::filesystem::path path_;
  bool removed_ = false;
};

}  // namespace varn::app
