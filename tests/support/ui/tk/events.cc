#include "support/ui/tk/events.h"

#include <X11/Xlib.h>
#include <tk.h>

#include <stdexcept>
#include <string>

namespace varn::test {

bool settle(tk::Interp& tk, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  Display* const display = Tk_Display(Tk_MainWindow(tk.raw()));
  while (true) {
    while (tk.do_one_event(false)) {
      if (std::chrono::steady_clock::now() > end) return false;
    }
    // Events the server has not sent yet count as pending: `update` waits for them too.
    XSync(display, False);
    if (!tk.do_one_event(false)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
  }
}

void update_within(tk::Interp& tk, std::chrono::milliseconds limit) {
  if (!settle(tk, limit)) {
    throw std::runtime_error("The window's events did not settle within " +
                             std::to_string(limit.count()) + " ms.");
  }
}

}  // namespace varn::test
