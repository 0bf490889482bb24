#include "ui/tk/photo.h"

#include <tcl.h>
#include <tk.h>

#include <utility>

#include "ui/tk/interp.h"

namespace varn::tk {
namespace {

Tk_PhotoHandle find(Interp& tk, const std::string& name) {
  tk.check_thread();
  Tk_PhotoHandle handle = Tk_FindPhoto(tk.raw(), name.c_str());
  if (!handle) throw TclError("image \"" + name + "\" doesn't exist", "");
  return handle;
}

}  // namespace

Photo::Photo(Interp& tk, int width, int height)
    : tk_(&tk),
      life_(tk.life()),
      name_(tk.call({"image", "create", "photo", "-width", width, "-height", height}).text()) {}

Photo::Photo(Photo&& other) noexcept
    : tk_(other.tk_), life_(std::move(other.life_)), name_(std::move(other.name_)) {
  other.name_.clear();
}

Photo& Photo::operator=(Photo&& other) noexcept {
  Photo gone(std::move(*this));
  tk_ = other.tk_;
  life_ = std::move(other.life_);
  name_ = std::exchange(other.name_, {});
  return *this;
}

Photo::~Photo() {
  if (name_.empty() || life_.expired()) return;
  try {
    tk_->call({"image", "delete", name_});
  } catch (...) {
    // Already deleted by Tcl code, or the wrong thread: nothing is left to free here.
  }
}

void Photo::put(const RgbaImage& pixels, int x, int y) {
  const Tk_PhotoHandle handle = find(*tk_, name_);
  Tk_PhotoImageBlock block;
  block.pixelPtr = const_cast<unsigned char*>(pixels.bytes().data());
  block.width = pixels.width();
  block.height = pixels.height();
  block.pitch = pixels.width() * 4;
  block.pixelSize = 4;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = 3;
  if (Tk_PhotoPutBlock(tk_->raw(), handle, &block, x, y, block.width, block.height,
                       TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
    const std::string result = Obj(Tcl_GetObjResult(tk_->raw())).text();
    Tcl_ResetResult(tk_->raw());
    throw TclError(result, "");
  }
}

RgbaImage Photo::read() const {
  const Tk_PhotoHandle handle = find(*tk_, name_);
  Tk_PhotoImageBlock block;
  Tk_PhotoGetImage(handle, &block);
  RgbaImage out(block.width, block.height);
  for (int y = 0; y < block.height; ++y) {
    for (int x = 0; x < block.width; ++x) {
      const unsigned char* p = block.pixelPtr + y * block.pitch + x * block.pixelSize;
      out.set(x, y,
              Rgba{p[block.offset[0]], p[block.offset[1]], p[block.offset[2]], p[block.offset[3]]});
    }
  }
  return out;
}

}  // namespace varn::tk
