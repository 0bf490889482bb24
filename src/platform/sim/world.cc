// sim::World's public face: the test and program controls of the model, the call log, failure
// injection and hooks. The binding functions themselves live in state_*.cc.
#include "platform/sim/world.h"

#include <algorithm>
#include <sstream>

#include "core/error.h"
#include "platform/sim/world_state.h"

namespace varn::sim {

namespace {

constexpr std::uintptr_t kFirstHandle = 0x10010;
constexpr std::uintptr_t kHandleStep = 0x10;

// The messages of the system message table that the model knows, with the line end Windows
// puts after them.
const std::map<DWORD, std::string>& default_messages() {
  static const std::map<DWORD, std::string> messages{
      {0, "The operation completed successfully.\r\n"},
      {5, "Access is denied.\r\n"},
      {6, "The handle is invalid.\r\n"},
      {8, "Not enough memory resources are available to process this command.\r\n"},
      {87, "The parameter is incorrect.\r\n"},
      {122, "The data area passed to a system call is too small.\r\n"},
      {126, "The specified module could not be found.\r\n"},
      {127, "The specified procedure could not be found.\r\n"},
      {1400, "Invalid window handle.\r\n"},
  };
  return messages;
}

// A window's outer rectangle: 0 to 16384 pixels each way (its content is kept in memory).
void check_window_size(const RECT& rect) {
  const std::int64_t w = std::int64_t{rect.right} - rect.left;
  const std::int64_t h = std::int64_t{rect.bottom} - rect.top;
  if (w < 0 || h < 0 || w > 16384 || h > 16384) {
    throw ValueError("A simulated window must be 0 to 16384 pixels wide and high.");
  }
}

}  // namespace

std::unique_ptr<win32::Loader> make_sim_loader(World::State& state);  // bindings_sim.cc
std::shared_ptr<win32::User32> make_sim_user32(World::State& state);
std::shared_ptr<win32::Gdi32> make_sim_gdi32(World::State& state);
std::shared_ptr<win32::Winmm> make_sim_winmm(World::State& state);
std::shared_ptr<win32::Kernel32> make_sim_kernel32(World::State& state);

// ---------------------------------------------------------------------------------------------
// Surface

Surface::Surface(int w, int h, Rgb colour) : width(w), height(h) {
  if (w < 0 || h < 0) throw ValueError("A surface cannot have a negative size.");
  bgra.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  fill(colour);
}

void Surface::fill(Rgb colour) { fill_rect(0, 0, width, height, colour); }

void Surface::fill_rect(int left, int top, int w, int h, Rgb colour) {
  const int x0 = std::max(left, 0);
  const int y0 = std::max(top, 0);
  const int x1 = std::min(left + w, width);
  const int y1 = std::min(top + h, height);
  if (x0 >= x1 || y0 >= y1) return;
  const std::uint8_t px[4] = {static_cast<std::uint8_t>(colour.b),
                              static_cast<std::uint8_t>(colour.g),
                              static_cast<std::uint8_t>(colour.r), 0};
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* row = bgra.data() + (static_cast<std::size_t>(y) * width) * 4;
    for (int x = x0; x < x1; ++x) std::copy(px, px + 4, row + static_cast<std::size_t>(x) * 4);
  }
}

void Surface::set(int x, int y, Rgb colour) { fill_rect(x, y, 1, 1, colour); }

Rgb Surface::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
  return {bgra[at + 2], bgra[at + 1], bgra[at]};
}

// ---------------------------------------------------------------------------------------------
// Call

std::string Call::text() const {
  std::ostringstream out;
  out << function << "(";
  for (std::size_t i = 0; i < args.size(); ++i) out << (i ? ", " : "") << args[i];
  out << ") -> " << result;
  if (injected) out << " (injected)";
  return out.str();
}

// ---------------------------------------------------------------------------------------------
// State: handles, last error, the serving machinery

World::State::State() : messages(default_messages()) {
  stock_bitmap = HGDIOBJ{issue(Issued::kStock)};
  user32 = make_sim_user32(*this);
  gdi32 = make_sim_gdi32(*this);
  winmm = make_sim_winmm(*this);
  kernel32 = make_sim_kernel32(*this);
  loader = make_sim_loader(*this);
}

std::uintptr_t World::State::issue(Issued kind) {
  while (issued_as(next_handle) != Issued::kNone) next_handle += kHandleStep;
  const std::uintptr_t value = next_handle;
  next_handle += kHandleStep;
  claim(value, kind);
  return value;
}

Issued World::State::issued_as(std::uintptr_t value) const {
  if (value < kFirstHandle || (value - kFirstHandle) % kHandleStep != 0) return Issued::kNone;
  const std::size_t at = (value - kFirstHandle) / kHandleStep;
  return at < issued.size() ? issued[at] : Issued::kNone;
}

void World::State::claim(std::uintptr_t value, Issued kind) {
  if (value < kFirstHandle || (value - kFirstHandle) % kHandleStep != 0) return;
  const std::size_t at = (value - kFirstHandle) / kHandleStep;
  if (at >= issued.size()) issued.resize(at + 1, Issued::kNone);
  issued[at] = kind;
}

DWORD World::State::thread_error() const {
  const auto it = last_errors.find(std::this_thread::get_id());
  return it == last_errors.end() ? 0 : it->second;
}

void World::State::set_thread_error(DWORD code) { last_errors[std::this_thread::get_id()] = code; }

void World::State::misuse(std::string sentence) { misuse_list.push_back(std::move(sentence)); }

std::optional<Failure> World::State::take_failure(std::string_view function) {
  const auto it = failures.find(function);
  if (it == failures.end()) return std::nullopt;
  Failure& f = it->second;
  if (f.skip > 0) {
    --f.skip;
    return std::nullopt;
  }
  Failure fired = f;
  if (f.count > 0 && --f.count == 0) failures.erase(it);
  return fired;
}

void World::State::run_hooks(const std::vector<HookEntry>& hooks, const Call& call) {
  if (hooks.empty()) return;
  // A hook may add or remove hooks; run the ones registered when the call began.
  const std::vector<HookEntry> now = hooks;
  for (const HookEntry& h : now) {
    if (h.function.empty() || h.function == call.function) h.hook(call);
  }
}

void World::State::record(Call call) {
  ++counts[call.function];
  call_log.push_back(std::move(call));
  while (call_log.size() > call_log_limit) call_log.pop_front();
}

// ---------------------------------------------------------------------------------------------
// World

World::World() : state_(std::make_unique<State>()) {}
World::~World() = default;

win32::User32& World::user32() { return *state_->user32; }
win32::Gdi32& World::gdi32() { return *state_->gdi32; }
win32::Winmm& World::winmm() { return *state_->winmm; }
win32::Kernel32& World::kernel32() { return *state_->kernel32; }
win32::Bindings World::bindings() {
  return {state_->user32, state_->gdi32, state_->winmm, state_->kernel32};
}
win32::Loader& World::loader() { return *state_->loader; }

void World::set_screen(win32::RECT screen) {
  std::lock_guard lock(state_->mutex);
  if (screen.right <= screen.left || screen.bottom <= screen.top) {
    throw ValueError("The simulated screen needs a positive width and height.");
  }
  state_->screen = screen;
  for (auto& [handle, w] : state_->windows) {
    if (w.placement == Placement::kMaximized) w.stale = true;
  }
}

win32::RECT World::screen() const {
  std::lock_guard lock(state_->mutex);
  return state_->screen;
}

void World::set_background(Rgb colour) {
  std::lock_guard lock(state_->mutex);
  state_->background = colour;
}

Surface World::snapshot(win32::RECT area) const {
  std::lock_guard lock(state_->mutex);
  const int w = std::max(0, area.right - area.left);
  const int h = std::max(0, area.bottom - area.top);
  Surface out(w, h);
  state_->compose(
      area.left, area.top, w, h,
      [&](int y) { return out.bgra.data() + static_cast<std::size_t>(y) * w * 4; }, false);
  return out;
}

HWND World::create_window(WindowSpec request) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  check_window_size(request.rect);
  if (request.parent && !s.find(request.parent)) {
    throw ValueError("The parent of a simulated window must be a window.");
  }
  HWND handle;
  if (request.handle) {
    if (s.find(request.handle) || s.dcs.count(HDC{request.handle.value}) ||
        s.bitmaps.count(HGDIOBJ{request.handle.value}) ||
        s.kernel_handles.count(HANDLE{request.handle.value}) ||
        request.handle.value == s.stock_bitmap.value) {
      throw ValueError("A reused window handle must not name a live object.");
    }
    handle = request.handle;
    s.claim(handle.value, Issued::kWindow);
  } else {
    handle = HWND{s.issue(Issued::kWindow)};
  }
  WindowModel model;
  model.handle = handle;
  model.pid = request.pid;
  model.thread = request.thread;
  model.title = std::move(request.title);
  model.normal = request.rect;
  model.visible = request.visible;
  model.elevated = request.elevated;
  model.parent = request.parent;
  model.fill = request.fill;
  model.painter = std::move(request.painter);
  s.windows.emplace(handle, std::move(model));
  if (request.parent) {
    auto& siblings = s.find(request.parent)->children;
    siblings.insert(siblings.begin(), handle);
  } else {
    s.top_level.insert(s.top_level.begin(), handle);
  }
  return handle;
}

void World::close_window(HWND hwnd) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  WindowModel& w = s.require(hwnd);
  auto& siblings = s.siblings_of(w);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
  s.destroy(hwnd);
  if (s.front == hwnd) s.pass_foreground_from(hwnd);
}

bool World::is_window(HWND hwnd) const {
  std::lock_guard lock(state_->mutex);
  return state_->find(hwnd) != nullptr;
}

void World::set_title(HWND hwnd, std::u16string title) {
  std::lock_guard lock(state_->mutex);
  state_->require(hwnd).title = std::move(title);
}

void World::move_window(HWND hwnd, win32::RECT rect) {
  std::lock_guard lock(state_->mutex);
  check_window_size(rect);
  WindowModel& model = state_->require(hwnd);
  model.normal = rect;
  model.stale = true;
}

void World::set_visible(HWND hwnd, bool visible) {
  std::lock_guard lock(state_->mutex);
  WindowModel& w = state_->require(hwnd);
  w.visible = visible;
  if (!visible && state_->front == hwnd) state_->pass_foreground_from(hwnd);
}

void World::set_elevated(HWND hwnd, bool elevated) {
  std::lock_guard lock(state_->mutex);
  state_->require(hwnd).elevated = elevated;
}

void World::set_painter(HWND hwnd, Painter painter) {
  std::lock_guard lock(state_->mutex);
  WindowModel& w = state_->require(hwnd);
  w.painter = std::move(painter);
  w.stale = true;
}

void World::invalidate(HWND hwnd) {
  std::lock_guard lock(state_->mutex);
  state_->require(hwnd).stale = true;
}

void World::set_placement(HWND hwnd, Placement placement) {
  std::lock_guard lock(state_->mutex);
  state_->apply_placement(state_->require(hwnd), placement);
}

Placement World::placement(HWND hwnd) const {
  std::lock_guard lock(state_->mutex);
  return state_->require(hwnd).placement;
}

win32::RECT World::rect(HWND hwnd) const {
  std::lock_guard lock(state_->mutex);
  return state_->current_rect(state_->require(hwnd));
}

win32::RECT World::normal_rect(HWND hwnd) const {
  std::lock_guard lock(state_->mutex);
  return state_->require(hwnd).normal;
}

void World::raise(HWND hwnd) {
  std::lock_guard lock(state_->mutex);
  state_->require(hwnd);
  state_->bring_to_top(hwnd);
}

std::vector<HWND> World::z_order() const {
  std::lock_guard lock(state_->mutex);
  return state_->top_level;
}

void World::set_foreground(HWND hwnd) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  if (!hwnd) {
    s.front = HWND{};
    return;
  }
  s.require(hwnd);
  const HWND root = s.root_of(hwnd);
  s.front = root;
  s.bring_to_top(root);
}

HWND World::foreground() const {
  std::lock_guard lock(state_->mutex);
  return state_->front;
}

void World::set_foreground_policy(ForegroundPolicy policy) {
  std::lock_guard lock(state_->mutex);
  state_->policy = policy;
}

void World::set_locked(bool locked) {
  std::lock_guard lock(state_->mutex);
  state_->locked = locked;
}

void World::set_cursor(win32::POINT point) {
  std::lock_guard lock(state_->mutex);
  state_->cursor_pos = point;
}

win32::POINT World::cursor() const {
  std::lock_guard lock(state_->mutex);
  return state_->cursor_pos;
}

void World::set_key(int virtual_key, bool down) {
  if (virtual_key < 1 || virtual_key > 255) {
    throw ValueError("A virtual-key code is 1 to 255.");
  }
  std::lock_guard lock(state_->mutex);
  state_->key_event(virtual_key, down, false);
}

bool World::key_down(int virtual_key) const {
  if (virtual_key < 1 || virtual_key > 255) return false;
  std::lock_guard lock(state_->mutex);
  return state_->key_is_down[static_cast<std::size_t>(virtual_key)];
}

std::vector<int> World::keys_held_by_input() const {
  std::lock_guard lock(state_->mutex);
  std::vector<int> keys;
  for (int vk = 1; vk < 256; ++vk) {
    if (state_->key_held_by_input[static_cast<std::size_t>(vk)]) keys.push_back(vk);
  }
  return keys;
}

std::vector<InputEvent> World::input_log() const {
  std::lock_guard lock(state_->mutex);
  return {state_->input_events.begin(), state_->input_events.end()};
}

void World::clear_input_log() {
  std::lock_guard lock(state_->mutex);
  state_->input_events.clear();
}

HookId World::on_input(InputHook hook) {
  std::lock_guard lock(state_->mutex);
  const HookId id = state_->next_hook++;
  state_->input_hooks.emplace_back(id, std::move(hook));
  return id;
}

std::size_t World::live_dcs() const {
  std::lock_guard lock(state_->mutex);
  return state_->dcs.size();
}

std::size_t World::live_objects() const {
  std::lock_guard lock(state_->mutex);
  return state_->bitmaps.size();
}

std::vector<std::string> World::misuses() const {
  std::lock_guard lock(state_->mutex);
  return state_->misuse_list;
}

void World::clear_misuses() {
  std::lock_guard lock(state_->mutex);
  state_->misuse_list.clear();
}

void World::omit_dib_bits(int count) {
  std::lock_guard lock(state_->mutex);
  state_->omit_bits = count;
}

int World::timer_requests(win32::UINT period_ms) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->periods.find(period_ms);
  return it == state_->periods.end() ? 0 : it->second;
}

void World::set_process(std::uint32_t pid, ProcessState state) {
  std::lock_guard lock(state_->mutex);
  state_->processes[pid] = state;
}

void World::set_host_processes(bool on) {
  std::lock_guard lock(state_->mutex);
  state_->host_processes = on;
}

std::uint32_t World::self_pid() const { return host_pid(); }

std::size_t World::open_kernel_handles() const {
  std::lock_guard lock(state_->mutex);
  return state_->kernel_handles.size();
}

bool World::dpi_aware() const {
  std::lock_guard lock(state_->mutex);
  return state_->dpi;
}

win32::DWORD World::last_error() const {
  std::lock_guard lock(state_->mutex);
  return state_->thread_error();
}

void World::set_last_error(win32::DWORD code) {
  std::lock_guard lock(state_->mutex);
  state_->set_thread_error(code);
}

void World::set_system_message(win32::DWORD code, std::string text) {
  std::lock_guard lock(state_->mutex);
  state_->messages[code] = std::move(text);
}

std::string World::system_message(win32::DWORD code) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->messages.find(code);
  return it == state_->messages.end() ? std::string() : it->second;
}

std::vector<Call> World::calls() const {
  std::lock_guard lock(state_->mutex);
  return {state_->call_log.begin(), state_->call_log.end()};
}

std::vector<Call> World::calls(std::string_view function) const {
  std::lock_guard lock(state_->mutex);
  std::vector<Call> out;
  for (const Call& c : state_->call_log) {
    if (c.function == function) out.push_back(c);
  }
  return out;
}

std::size_t World::call_count(std::string_view function) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->counts.find(function);
  return it == state_->counts.end() ? 0 : it->second;
}

void World::clear_calls() {
  std::lock_guard lock(state_->mutex);
  state_->call_log.clear();
  state_->counts.clear();
}

void World::set_call_log_limit(std::size_t limit) {
  std::lock_guard lock(state_->mutex);
  state_->call_log_limit = limit;
  while (state_->call_log.size() > limit) state_->call_log.pop_front();
}

void World::fail(std::string_view function, Failure failure) {
  std::lock_guard lock(state_->mutex);
  if (failure.count == 0) {
    state_->failures.erase(std::string(function));
    return;
  }
  state_->failures[std::string(function)] = failure;
}

void World::clear_failures() {
  std::lock_guard lock(state_->mutex);
  state_->failures.clear();
  state_->omit_bits = 0;
  for (auto& [name, rules] : state_->load_rules) {
    rules.fail_count = 0;
    rules.missing.clear();
  }
}

void World::fail_load(std::string_view library, int count) {
  std::lock_guard lock(state_->mutex);
  state_->load_rules[std::string(library)].fail_count = count;
}

void World::remove_function(std::string_view library, std::string_view function) {
  std::lock_guard lock(state_->mutex);
  state_->load_rules[std::string(library)].missing.insert(std::string(function));
}

void World::restore_function(std::string_view library, std::string_view function) {
  std::lock_guard lock(state_->mutex);
  state_->load_rules[std::string(library)].missing.erase(std::string(function));
}

int World::load_count(std::string_view library) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->load_rules.find(library);
  return it == state_->load_rules.end() ? 0 : it->second.loads;
}

int World::load_attempts(std::string_view library) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->load_rules.find(library);
  return it == state_->load_rules.end() ? 0 : it->second.attempts;
}

HookId World::before(std::string_view function, CallHook hook) {
  std::lock_guard lock(state_->mutex);
  const HookId id = state_->next_hook++;
  state_->before_hooks.push_back({id, std::string(function), std::move(hook)});
  return id;
}

HookId World::after(std::string_view function, CallHook hook) {
  std::lock_guard lock(state_->mutex);
  const HookId id = state_->next_hook++;
  state_->after_hooks.push_back({id, std::string(function), std::move(hook)});
  return id;
}

void World::remove_hook(HookId id) {
  std::lock_guard lock(state_->mutex);
  auto drop = [id](auto& hooks) {
    hooks.erase(
        std::remove_if(hooks.begin(), hooks.end(),
                       [id](const auto& h) {
                         if constexpr (std::is_same_v<std::decay_t<decltype(h)>, HookEntry>) {
                           return h.id == id;
                         } else {
                           return h.first == id;
                         }
                       }),
        hooks.end());
  };
  drop(state_->before_hooks);
  drop(state_->after_hooks);
  drop(state_->input_hooks);
}

World& default_world() {
  // Never destroyed: bindings may be used at exit.
  static World* world = [] {
    auto* w = new World();
    w->set_host_processes(true);  // the program asks about real processes here
    return w;
  }();
  return *world;
}

}  // namespace varn::sim
