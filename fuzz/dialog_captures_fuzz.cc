// read_dialog_captures over arbitrary file content, at the window rectangle the seeds were saved
// at and at the same size moved: no captures, or calibrations whose points lie inside the current
// window and whose samples are whole, which the writer stores and the reader gives back unchanged.
#include "fuzz_input.h"
#include "settings/dialog_captures.h"

namespace {

bool inside(const std::optional<varn::Point>& p, const varn::WindowRect& r) {
  return !p || (p->x >= r.left && p->x < r.right && p->y >= r.top && p->y < r.bottom);
}

bool sound(const varn::DialogCalibration& cal, const varn::WindowRect& r) {
  if (cal.empty()) return true;
  return cal.header && cal.sample.size() == 48 && inside(cal.header, r) && inside(cal.field, r) &&
         inside(cal.ok, r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const std::filesystem::path& file = fuzz::fuzz_file(data, size);
  static const fuzz::ScratchFile rewritten("rewritten");
  for (const WindowRect& rect : {WindowRect{100, 50, 900, 650}, WindowRect{-700, 20, 100, 620}}) {
    const std::optional<DialogCaptures> read = read_dialog_captures(file, rect);
    if (!read) continue;
    fuzz::require(sound(read->name, rect) && sound(read->retry, rect), "calibrations are sound");
    try {
      write_dialog_captures(rewritten.path(), rect, read->name, read->retry);
    } catch (const std::exception& e) {
      fuzz::require(false, e.what());
    }
    fuzz::require(read_dialog_captures(rewritten.path(), rect) == read, "captures read back");
  }
  return 0;
}
