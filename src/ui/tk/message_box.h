// The standard message box, behind a function that tests replace.
//
//   tk.show_message_box({.title = "Varnlo setup", .message = error.what()});
//   tk.replace_message_box([&](const MessageBox& box) { shown.push_back(box); });  // in a test
#pragma once

#include <functional>
#include <string>

namespace varn::tk {

struct MessageBox {
  std::string icon = "error";  // Tk's -icon: error, info, question or warning
  std::string title;
  std::string message;
};

// Shows the box and returns once the user has dismissed it.
using MessageBoxFn = std::function<void(const MessageBox&)>;

}  // namespace varn::tk
