// A Tk photo image filled from an RGBA buffer.
//
//   Photo icon(tk, 24, 24);             // transparent; Tk names it ("image3")
//   icon.put(pixels);                   // one block: Tk_PhotoPutBlock
//   button.configure({{"-image", icon}});
//
// The image is deleted with the object; Interp::hold keeps one for the interpreter's life.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/tk/pixels.h"

namespace varn::tk {

class Interp;

class Photo {
 public:
  Photo(Interp& tk, int width, int height);
  Photo(Photo&& other) noexcept;
  Photo& operator=(Photo&& other) noexcept;
  ~Photo();

  const std::string& name() const { return name_; }
  std::string_view tcl_name() const { return name_; }

  // Replaces the pixels from (x, y) on with `pixels`, alpha included.
  void put(const RgbaImage& pixels, int x = 0, int y = 0);
  // The image's pixels as Tk holds them.
  RgbaImage read() const;

 private:
  Interp* tk_;
  std::weak_ptr<void> life_;
  std::string name_;
};

}  // namespace varn::tk
