// The Tcl/Tk interpreter of the window: its owner, calls, callbacks and the callback-error chain.
//
//   tk::Interp tk;                                   // Tcl and Tk started; "." exists
//   tk.call({"wm", "title", ".", title});            // one Tcl value per word, never a script
//   tk.bind(".", "<Control-Key-1>", [&](const tk::Event&) { return tk::EventFlow::kBreak; });
//   tk.replace_error_handler([&](const tk::CallbackFailure& f) { report(f); });  // callback errors
//   tk.main_loop();
//
// Every call runs on the thread that made the interpreter; from any other thread it is refused
// with WrongThreadError before Tcl is touched. No exception ever crosses a Tcl frame: commands,
// bindings, variable traces and timers catch everything and hand it to the callback-error chain,
// and Tcl's own background errors arrive there too.
//
// Handles (Widget, StringVar, BoolVar, Photo, TkScheduler) should go before their Interp; one
// that outlives it does nothing when it ends.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/tk/message_box.h"
#include "ui/tk/obj.h"
#include "ui/tk/tcl_error.h"
#include "ui/tk/word.h"

struct Tcl_Interp;

namespace varn::tk {

class Photo;
class Widget;
namespace detail {
struct OwnerWatch;
}

// An error that escaped a callback, as the chain receives it.
struct CallbackFailure {
  std::string origin;        // what ran: "command", "binding <Button-1> of .button3", ...
  std::string message;       // the exception's what(), or Tcl's error message
  std::string error_info;    // Tcl's errorInfo for a Tcl background error; empty otherwise
  std::exception_ptr error;  // the C++ exception; null for a Tcl background error
};
using ErrorHandler = std::function<void(const CallbackFailure&)>;

// The fields of an X event that a binding receives (Tk's %W %x %y %X %Y %w %h %D %b %K %A %s %k).
// A field that the event does not carry is 0 or empty.
struct Event {
  std::string widget;          // path of the window the event is for
  int x = 0, y = 0;            // pointer, relative to the widget
  int x_root = 0, y_root = 0;  // pointer on the screen
  int width = 0, height = 0;   // <Configure>: the new size
  int delta = 0;               // wheel: +120 per notch away from the user, -120 towards
  int button = 0;
  std::string keysym;  // "Tab", "a", "Control_L"
  std::string text;    // the character typed, UTF-8
  unsigned state = 0;  // modifier and button mask
  int keycode = 0;
};

// kBreak ends Tk's processing of the event: the bindings of the later tags (the class, the
// toplevel, "all") do not run.
enum class EventFlow { kContinue, kBreak };
using BindFn = std::function<EventFlow(const Event&)>;

class Interp {
 public:
  // Starts Tcl (Tcl_FindExecutable, Tcl_CreateInterp, Tcl_Init) and Tk (Tk_Init: connects to the
  // display and makes the root window "."). TclError when either fails, for example without a
  // display.
  Interp();
  ~Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  // Runs one Tcl command, one Tcl value per word (Tcl_EvalObjv, at global level). Returns the
  // result; TclError with the result and errorInfo when the command fails (a break or continue
  // outside a loop counts as a failure).
  Obj call(std::initializer_list<Word> words);
  Obj call(const std::vector<Word>& words);

  // The root window ".".
  Widget root();

  // Binds `fn` to `sequence` on `tag` (a widget path, a class name or "all"), replacing what was
  // bound there. The bind script is constant: the one trampoline, the callback's number and the
  // %-fields as separate words. A binding on a widget is released with the widget.
  void bind(std::string_view tag, std::string_view sequence, BindFn fn);
  void unbind(std::string_view tag, std::string_view sequence);
  // The mouse wheel on `tag`: <MouseWheel> with Tk's delta, and on X11 (where Tk 8.6 delivers the
  // wheel as buttons 4 and 5) <Button-4> as delta +120 and <Button-5> as -120.
  void bind_wheel(std::string_view tag, BindFn fn);

  // The event loop.
  void update();                 // Tk's `update`: every pending event and idle task
  void update_idletasks();       // geometry management and redraws only
  bool do_one_event(bool wait);  // one event, or false when none was ready (wait false)
  void main_loop();              // until the last main window is destroyed

  // The callback-error chain. The handler in place gets every failure; replacing it returns the
  // one that was in place, which a new handler may call to pass a failure on. The first handler
  // writes one line on standard error. A handler that throws is reported on standard error.
  ErrorHandler replace_error_handler(ErrorHandler handler);
  // Hands an exception of a callback to the chain (used by every trampoline of the layer).
  void report_failure(std::string origin, std::exception_ptr error);

  // The message box. By default Tk's standard message box (tk_messageBox) with an OK button.
  void show_message_box(const MessageBox& box);
  MessageBoxFn replace_message_box(MessageBoxFn fn);

  // Keeps `photo` for as long as the interpreter lives (images that only Tk refers to by name).
  void hold(Photo photo);

  // Refuses, with WrongThreadError, a caller on another thread than the interpreter's.
  void check_thread() const;

  // ---- For the layer's own files and its tests --------------------------------------------
  Tcl_Interp* raw() const { return interp_; }
  // A name no other call returns: "::varn::<stem><n>", or "<parent>.<stem><n>" for widget paths.
  std::string unique_name(std::string_view stem);
  std::string unique_path(const std::string& parent, std::string_view type);
  // Runs the command whose words are `pieces`. A Command among them with no owner of its own
  // takes `owner` and its piece's slot (an option name). Once the command has succeeded, a slot
  // that is set again releases the command it held; when the command fails, the commands made
  // for it are released.
  struct Piece {
    const Word* word;
    std::string slot;
  };
  Obj call_for(const std::string& owner, const std::vector<Piece>& pieces);
  // Drops every callback that `owner` (a widget path) holds; Tk's destruction of the widget
  // does this.
  void release_owner(const std::string& owner);
  // Lives exactly as long as the interpreter: handles test it before touching Tcl.
  std::weak_ptr<void> life() const { return life_; }

 private:
  struct Callback;
  struct Made;
  using Handler = std::function<EventFlow(const std::vector<std::string>&)>;

  std::uint64_t add_callback(Handler handler, std::string origin, std::string owner);
  void claim_slot(const std::string& owner, const std::string& slot, std::uint64_t id);
  void release(std::uint64_t id);
  Obj word_obj(const Word& word, const std::string& owner, const std::string& slot,
               std::vector<Made>& made);
  Obj eval(const std::vector<Obj>& objs);
  void watch_owner(const std::string& owner);
  void deliver(const CallbackFailure& failure);
  static int trampoline(void* self, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  static int background_error(void* self, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  [[noreturn]] void throw_result(int code);

  Tcl_Interp* interp_ = nullptr;
  std::thread::id thread_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::uint64_t next_number_ = 0;
  std::uint64_t next_callback_ = 0;
  std::unordered_map<std::uint64_t, std::unique_ptr<Callback>> callbacks_;
  std::map<std::pair<std::string, std::string>, std::uint64_t> slots_;  // (owner, slot) -> id
  std::unordered_map<std::string, std::unique_ptr<detail::OwnerWatch>> watches_;
  ErrorHandler error_handler_;
  MessageBoxFn message_box_;
  std::vector<Photo> held_;
};

}  // namespace varn::tk
