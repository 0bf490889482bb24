#include "ui/tk/clipboard.h"

#include "ui/tk/interp.h"

namespace varn::tk {

void set_clipboard(Interp& tk, std::string_view text) {
  tk.call({"clipboard", "clear"});
  // "--" ends the options, so a text that starts with "-" is taken as the text.
  tk.call({"clipboard", "append", "--", text});
}

std::string clipboard_text(Interp& tk) { return tk.call({"clipboard", "get"}).text(); }

}  // namespace varn::tk
