#include "ui/tk/interp.h"

#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "ui/tk/photo.h"
#include "ui/tk/text.h"
#include "ui/tk/widget.h"

namespace varn::tk {

struct Interp::Callback {
  // Shared so that a callback that destroys its own widget (and so releases itself) can finish.
  std::shared_ptr<Handler> handler;
  std::string origin;
  std::string owner;
};

// A command or binding made while a command was being built, kept until that command's outcome.
struct Interp::Made {
  std::uint64_t id;
  std::string owner;
  std::string slot;
};

namespace detail {

// Tk's destruction of a widget that holds callbacks: the structure event handler releases them.
struct OwnerWatch {
  Interp* tk;
  std::string owner;
  Tk_Window window;
};

}  // namespace detail

namespace {

// The one Tcl command through which Tcl reaches every C++ command and binding:
// "::varn::call <id> ?word ...?".
constexpr const char* kTrampoline = "::varn::call";
constexpr const char* kBackgroundError = "::varn::background_error";

// The %-fields every binding receives, each a separate word: Tk substitutes each as one list
// element, so whatever the event holds arrives as one argument and is never parsed as Tcl.
constexpr const char* kEventFields = " %W %x %y %X %Y %w %h %D %b %K %A %s %k";

void start_tcl_once() {
  static std::once_flag once;
  std::call_once(once, [] { Tcl_FindExecutable(nullptr); });
}

// A program shipped with its own Tcl and Tk (the Windows release) carries their script libraries
// in lib/tcl8.6 and lib/tk8.6 beside its executable. Tcl's own search looks one folder up from
// its DLL instead, so when those folders exist they are named to Tcl_Init and Tk_Init through
// tcl_library and tk_library. A program without them (a build on a system with Tcl/Tk installed)
// keeps Tcl's own search.
void use_script_libraries_beside_program(Tcl_Interp* interp) {
  const char* exe = Tcl_GetNameOfExecutable();
  if (!exe || !*exe) return;
  namespace fs = std::filesystem;
  const std::u8string utf8(reinterpret_cast<const char8_t*>(exe), std::strlen(exe));
  const fs::path lib = fs::path(utf8).parent_path() / "lib";
  const std::pair<const char*, const char*> libraries[] = {{"tcl_library", "tcl8.6/init.tcl"},
                                                           {"tk_library", "tk8.6/tk.tcl"}};
  for (const auto& [variable, script] : libraries) {
    std::error_code ec;
    const fs::path file = lib / script;
    if (!fs::is_regular_file(file, ec)) continue;
    const std::u8string folder = file.parent_path().generic_u8string();
    Tcl_SetVar2(interp, variable, nullptr, reinterpret_cast<const char*>(folder.c_str()),
                TCL_GLOBAL_ONLY);
  }
}

std::string message_of(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

void write_error_line(std::string line) {
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

void default_error_handler(const CallbackFailure& failure) {
  write_error_line("Error in a Tk callback (" + failure.origin + "): " + failure.message);
}

int event_int(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Tk gives "??" for a field the event does not carry.
Event event_from(const std::vector<std::string>& args) {
  static const std::string none;
  auto arg = [&](std::size_t i) -> const std::string& {
    return i < args.size() && args[i] != "??" ? args[i] : none;
  };
  Event e;
  e.widget = arg(0);
  e.x = event_int(arg(1));
  e.y = event_int(arg(2));
  e.x_root = event_int(arg(3));
  e.y_root = event_int(arg(4));
  e.width = event_int(arg(5));
  e.height = event_int(arg(6));
  e.delta = event_int(arg(7));
  e.button = event_int(arg(8));
  e.keysym = arg(9);
  e.text = arg(10);
  e.state = unsigned(event_int(arg(11)));
  e.keycode = event_int(arg(12));
  return e;
}

void on_structure(ClientData data, XEvent* event) {
  if (event->type != DestroyNotify) return;
  auto* watch = static_cast<detail::OwnerWatch*>(data);
  // Copied: releasing the owner deletes the watch.
  const std::string owner = watch->owner;
  watch->tk->release_owner(owner);
}

}  // namespace

Interp::Interp()
    : thread_(std::this_thread::get_id()),
      error_handler_(default_error_handler),
      message_box_([this](const MessageBox& box) {
        call({"tk_messageBox", "-icon", box.icon, "-title", box.title, "-message", box.message,
              "-type", "ok"});
      }) {
  start_tcl_once();
  interp_ = Tcl_CreateInterp();
  use_script_libraries_beside_program(interp_);
  if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
    const std::string result = text_of(Tcl_GetObjResult(interp_));
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw TclError(result, "");
  }
  Tcl_CreateNamespace(interp_, "::varn", nullptr, nullptr);
  Tcl_CreateObjCommand(interp_, kTrampoline, &Interp::trampoline, this, nullptr);
  Tcl_CreateObjCommand(interp_, kBackgroundError, &Interp::background_error, this, nullptr);
  call({"interp", "bgerror", "", kBackgroundError});
}

Interp::~Interp() {
  if (!interp_) return;
  held_.clear();
  if (Tk_MainWindow(interp_)) {
    Tcl_Obj* words[] = {Tcl_NewStringObj("destroy", -1), Tcl_NewStringObj(".", -1)};
    for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
    Tcl_EvalObjv(interp_, 2, words, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
  }
  life_.reset();
  // Destroying "." released the callbacks of every widget (their structure handlers ran); what
  // is left goes with the members.
  Tcl_DeleteInterp(interp_);
}

void Interp::check_thread() const {
  if (std::this_thread::get_id() != thread_) throw WrongThreadError();
}

Obj Interp::call(std::initializer_list<Word> words) {
  std::vector<Piece> pieces;
  pieces.reserve(words.size());
  for (const Word& w : words) pieces.push_back({&w, {}});
  return call_for({}, pieces);
}

Obj Interp::call(const std::vector<Word>& words) {
  std::vector<Piece> pieces;
  pieces.reserve(words.size());
  for (const Word& w : words) pieces.push_back({&w, {}});
  return call_for({}, pieces);
}

Obj Interp::call_for(const std::string& owner, const std::vector<Piece>& pieces) {
  check_thread();
  std::vector<Made> made;
  std::vector<Obj> objs;
  objs.reserve(pieces.size());
  try {
    for (const Piece& piece : pieces)
      objs.push_back(word_obj(*piece.word, owner, piece.slot, made));
    Obj result = eval(objs);
    for (const Made& m : made) {
      if (!m.slot.empty()) claim_slot(m.owner, m.slot, m.id);
      if (!m.owner.empty()) watch_owner(m.owner);
    }
    return result;
  } catch (...) {
    for (const Made& m : made) release(m.id);
    throw;
  }
}

Obj Interp::eval(const std::vector<Obj>& objs) {
  if (objs.empty()) throw TclError("An empty command cannot run.", "");
  std::vector<Tcl_Obj*> raw;
  raw.reserve(objs.size());
  for (const Obj& o : objs) raw.push_back(o.get());
  const int code = Tcl_EvalObjv(interp_, int(raw.size()), raw.data(), TCL_EVAL_GLOBAL);
  if (code != TCL_OK) throw_result(code);
  Obj result(Tcl_GetObjResult(interp_));
  Tcl_ResetResult(interp_);
  return result;
}

void Interp::throw_result(int code) {
  std::string result = text_of(Tcl_GetObjResult(interp_));
  std::string info;
  if (code == TCL_ERROR) {
    if (const char* trace = Tcl_GetVar2(interp_, "errorInfo", nullptr, TCL_GLOBAL_ONLY)) {
      info = text_of_tcl_string(trace);
    }
  } else if (code == TCL_BREAK) {
    result = "invoked \"break\" outside of a loop";
  } else if (code == TCL_CONTINUE) {
    result = "invoked \"continue\" outside of a loop";
  } else {
    result = "command returned the unexpected code " + std::to_string(code);
  }
  Tcl_ResetResult(interp_);
  throw TclError(result, info);
}

Obj Interp::word_obj(const Word& word, const std::string& owner, const std::string& slot,
                     std::vector<Made>& made) {
  struct Visitor {
    Interp& tk;
    const std::string& owner;
    const std::string& slot;
    std::vector<Made>& made;
    Obj operator()(const std::string& text) const { return Obj::from_text(text); }
    Obj operator()(long long number) const { return Obj(Tcl_NewWideIntObj(number)); }
    Obj operator()(double number) const { return Obj(Tcl_NewDoubleObj(number)); }
    Obj operator()(const Obj& obj) const { return obj; }
    Obj operator()(const List& list) const {
      Obj out(Tcl_NewListObj(0, nullptr));
      for (const Word& item : list.items) {
        const Obj element = tk.word_obj(item, owner, slot, made);
        Tcl_ListObjAppendElement(nullptr, out.get(), element.get());
      }
      return out;
    }
    Obj operator()(const Command& command) const {
      const bool own = !command.owner.empty();
      const std::string& by = own ? command.owner : owner;
      const std::string& in = own ? std::string() : slot;
      std::string origin = "command";
      if (!in.empty()) origin += " " + in;
      if (!by.empty()) origin += " of " + by;
      auto fn = command.fn;
      const std::uint64_t id = tk.add_callback(
          [fn](const std::vector<std::string>& args) {
            fn(args);
            return EventFlow::kContinue;
          },
          std::move(origin), by);
      made.push_back({id, by, in});
      Obj out(Tcl_NewListObj(0, nullptr));
      Tcl_ListObjAppendElement(nullptr, out.get(), Tcl_NewStringObj(kTrampoline, -1));
      Tcl_ListObjAppendElement(nullptr, out.get(), Tcl_NewWideIntObj(Tcl_WideInt(id)));
      return out;
    }
  };
  return std::visit(Visitor{*this, owner, slot, made}, word.value());
}

std::uint64_t Interp::add_callback(Handler handler, std::string origin, std::string owner) {
  const std::uint64_t id = ++next_callback_;
  callbacks_.emplace(
      id, std::make_unique<Callback>(Callback{std::make_shared<Handler>(std::move(handler)),
                                              std::move(origin), std::move(owner)}));
  return id;
}

void Interp::claim_slot(const std::string& owner, const std::string& slot, std::uint64_t id) {
  auto [it, inserted] = slots_.try_emplace({owner, slot}, id);
  if (!inserted && it->second != id) {
    release(it->second);
    it->second = id;
  }
}

void Interp::release(std::uint64_t id) { callbacks_.erase(id); }

void Interp::release_owner(const std::string& owner) {
  std::erase_if(callbacks_, [&](const auto& entry) { return entry.second->owner == owner; });
  std::erase_if(slots_, [&](const auto& entry) { return entry.first.first == owner; });
  if (auto it = watches_.find(owner); it != watches_.end()) {
    Tk_DeleteEventHandler(it->second->window, StructureNotifyMask, on_structure, it->second.get());
    watches_.erase(it);
  }
}

void Interp::watch_owner(const std::string& owner) {
  if (watches_.contains(owner)) return;
  const Tk_Window main = Tk_MainWindow(interp_);
  const Tk_Window window = main ? Tk_NameToWindow(interp_, owner.c_str(), main) : nullptr;
  if (!window) {
    // Not a widget (yet): its callbacks live as long as the interpreter.
    Tcl_ResetResult(interp_);
    return;
  }
  auto watch = std::make_unique<detail::OwnerWatch>(detail::OwnerWatch{this, owner, window});
  Tk_CreateEventHandler(window, StructureNotifyMask, on_structure, watch.get());
  watches_.emplace(owner, std::move(watch));
}

int Interp::trampoline(void* self, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* tk = static_cast<Interp*>(self);
  Tcl_WideInt id = 0;
  if (objc < 2 || Tcl_GetWideIntFromObj(nullptr, objv[1], &id) != TCL_OK) {
    Tcl_WrongNumArgs(interp, 1, objv, "id ?word ...?");
    return TCL_ERROR;
  }
  const auto it = tk->callbacks_.find(std::uint64_t(id));
  if (it == tk->callbacks_.end()) return TCL_OK;  // released with its widget
  const std::shared_ptr<Handler> handler = it->second->handler;
  const std::string origin = it->second->origin;
  EventFlow flow = EventFlow::kContinue;
  try {
    std::vector<std::string> args;
    args.reserve(std::size_t(objc - 2));
    for (int i = 2; i < objc; ++i) args.push_back(text_of(objv[i]));
    flow = (*handler)(args);
  } catch (...) {
    tk->report_failure(origin, std::current_exception());
  }
  Tcl_ResetResult(interp);
  return flow == EventFlow::kBreak ? TCL_BREAK : TCL_OK;
}

int Interp::background_error(void* self, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* tk = static_cast<Interp*>(self);
  CallbackFailure failure{
      "Tcl background error", objc > 1 ? text_of(objv[1]) : std::string(), {}, nullptr};
  if (objc > 2) {
    Tcl_Obj* key = Tcl_NewStringObj("-errorinfo", -1);
    Tcl_IncrRefCount(key);
    Tcl_Obj* info = nullptr;
    if (Tcl_DictObjGet(nullptr, objv[2], key, &info) == TCL_OK && info) {
      failure.error_info = text_of(info);
    }
    Tcl_DecrRefCount(key);
  }
  tk->deliver(failure);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

void Interp::report_failure(std::string origin, std::exception_ptr error) {
  deliver(CallbackFailure{std::move(origin), message_of(error), {}, std::move(error)});
}

void Interp::deliver(const CallbackFailure& failure) {
  // Copied: a handler may replace itself while it runs.
  const ErrorHandler handler = error_handler_;
  try {
    handler(failure);
  } catch (...) {
    write_error_line(
        "Error in the Tk callback-error handler: " + message_of(std::current_exception()) +
        " (while reporting " + failure.origin + ": " + failure.message + ")");
  }
}

ErrorHandler Interp::replace_error_handler(ErrorHandler handler) {
  check_thread();
  if (!handler) handler = default_error_handler;
  std::swap(handler, error_handler_);
  return handler;
}

void Interp::show_message_box(const MessageBox& box) {
  check_thread();
  const MessageBoxFn fn = message_box_;
  fn(box);
}

MessageBoxFn Interp::replace_message_box(MessageBoxFn fn) {
  check_thread();
  std::swap(fn, message_box_);
  return fn;
}

void Interp::hold(Photo photo) {
  check_thread();
  held_.push_back(std::move(photo));
}

Widget Interp::root() { return Widget(*this, "."); }

std::string Interp::unique_name(std::string_view stem) {
  return "::varn::" + std::string(stem) + std::to_string(++next_number_);
}

std::string Interp::unique_path(const std::string& parent, std::string_view type) {
  std::string stem(
      type.substr(type.rfind(':') == std::string_view::npos ? 0 : type.rfind(':') + 1));
  for (char& c : stem) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (stem.empty() || !std::isalpha(static_cast<unsigned char>(stem[0]))) stem = "w" + stem;
  const std::string name = stem + std::to_string(++next_number_);
  return parent == "." ? "." + name : parent + "." + name;
}

void Interp::bind(std::string_view tag, std::string_view sequence, BindFn fn) {
  check_thread();
  const std::string owner = !tag.empty() && tag.front() == '.' ? std::string(tag) : std::string();
  const std::string slot = "bind " + std::string(tag) + " " + std::string(sequence);
  const std::uint64_t id = add_callback(
      [fn = std::move(fn)](const std::vector<std::string>& args) { return fn(event_from(args)); },
      "binding " + std::string(sequence) + " of " + std::string(tag), owner);
  const std::string script = kTrampoline + (" " + std::to_string(id)) + kEventFields;
  try {
    call({"bind", tag, sequence, script});
  } catch (...) {
    release(id);
    throw;
  }
  claim_slot(owner, slot, id);
  if (!owner.empty()) watch_owner(owner);
}

void Interp::unbind(std::string_view tag, std::string_view sequence) {
  check_thread();
  call({"bind", tag, sequence, ""});
  const std::string owner = !tag.empty() && tag.front() == '.' ? std::string(tag) : std::string();
  const auto it = slots_.find({owner, "bind " + std::string(tag) + " " + std::string(sequence)});
  if (it != slots_.end()) {
    release(it->second);
    slots_.erase(it);
  }
}

void Interp::bind_wheel(std::string_view tag, BindFn fn) {
  auto with_delta = [fn](int delta) {
    return [fn, delta](const Event& e) {
      Event wheel = e;
      wheel.delta = delta;
      return fn(wheel);
    };
  };
  bind(tag, "<MouseWheel>", fn);
  bind(tag, "<Button-4>", with_delta(120));
  bind(tag, "<Button-5>", with_delta(-120));
}

void Interp::update() { call({"update"}); }

void Interp::update_idletasks() { call({"update", "idletasks"}); }

bool Interp::do_one_event(bool wait) {
  check_thread();
  return Tcl_DoOneEvent(wait ? TCL_ALL_EVENTS : TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0;
}

void Interp::main_loop() {
  check_thread();
  Tk_MainLoop();
}

}  // namespace varn::tk
