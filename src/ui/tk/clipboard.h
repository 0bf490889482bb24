// The clipboard of the root window's display, as UTF-8 text.
//
//   set_clipboard(tk, diagnostics_text);
//   std::string pasted = clipboard_text(tk);
#pragma once

#include <string>
#include <string_view>

namespace varn::tk {

class Interp;

// Replaces the clipboard's contents with `text` (any text, a leading "-" included).
void set_clipboard(Interp& tk, std::string_view text);

// The clipboard's text; TclError when it holds none.
std::string clipboard_text(Interp& tk);

}  // namespace varn::tk
