#include "support/session/sim_game.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "reference/frame_paint.h"
#include "support/session/permit_scene.h"

namespace varn::testing {
namespace {

using reference::OwnerStore;
using reference::ShopDialog;

// Window-relative places of the scene (800 x 600), its colours and click targets.
using permit_scene::kButtonHalfHeight;
using permit_scene::kButtonHalfWidth;
using permit_scene::kDialogAt;
using permit_scene::kFieldHalfHeight;
using permit_scene::kFieldHalfWidth;
using permit_scene::kPermitIcon;
using permit_scene::kStoreAt;

constexpr int kEnterScan = 28;

Point screen(Point window_point) {
  return {SimGame::kRect.left + window_point.x, SimGame::kRect.top + window_point.y};
}

bool near(Point p, Point centre, int half_width, int half_height) {
  return std::abs(p.x - centre.x) <= half_width && std::abs(p.y - centre.y) <= half_height;
}

bool inside(Point p, const PanelBox& box) {
  return p.x >= box.left && p.x < box.left + box.width && p.y >= box.top &&
         p.y < box.top + box.height;
}

// Window-relative top-left corner of a dialog: the close-store confirmation is centred in the
// window by its own size; the other two share the name dialog's place.
Point dialog_at(ShopDialog kind) {
  if (kind != ShopDialog::kClose && kind != ShopDialog::kCloseVariant) return kDialogAt;
  const PanelBox size = reference::shop_dialog_layout(kind, 1.0, {0, 0}).dialog;
  return {(SimGame::kRect.right - SimGame::kRect.left - size.width) / 2,
          (SimGame::kRect.bottom - SimGame::kRect.top - size.height) / 2};
}

// One UTF-16 unit of the basic plane as UTF-8 (the names the tests type need no surrogates).
std::string utf8(int unit) {
  std::string out;
  if (unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    out += static_cast<char>(0xC0 | (unit >> 6));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
  return out;
}

}  // namespace

SimGame::SimGame(sim::World& world, FakeClock& clock) : world_(world), clock_(clock) {
  window_ = world_.create_window(
      {.pid = kPid, .title = u"MapleStory", .rect = kRect, .painter = [this](sim::Surface& s) {
         paint(s);
       }});
  world_.set_foreground(window_);
  world_.set_cursor({10, 10});
  hook_ = world_.on_input([this](const sim::InputEvent& e) { on_input(e); });
}

SimGame::~SimGame() { world_.remove_hook(hook_); }

Point SimGame::permit() const {
  return screen(
      {kPermitIcon.left + kPermitIcon.width / 2, kPermitIcon.top + kPermitIcon.height / 2});
}

reference::ShopDialogLayout SimGame::layout(ShopDialog kind) const {
  return reference::shop_dialog_layout(kind, 1.0, screen(dialog_at(kind)));
}

reference::OwnerStoreLayout SimGame::store_layout() const {
  return reference::owner_store_layout(OwnerStore::kFirst, 1.0, screen(kStoreAt));
}

void SimGame::show_store() {
  store_open_ = true;
  world_.invalidate(window_);
}

DialogCalibration SimGame::calibrate(ShopDialog kind, DesktopApi& desktop) {
  bool& open = kind == ShopDialog::kName ? name_open_ : popup_open_;
  open = true;
  world_.invalidate(window_);
  const reference::ShopDialogLayout l = layout(kind);
  DialogCalibration cal;
  cal.header = Point{l.header.left + l.header.width / 2, l.header.top + l.header.height / 2};
  cal.sample = desktop.patch(*cal.header);
  cal.ok = l.ok;
  cal.field = l.field;
  open = false;
  world_.invalidate(window_);
  return cal;
}

void SimGame::schedule(double at, Pending::What what) { pending_.schedule({at, what}); }

void SimGame::update() {
  const bool changed = pending_.apply_due(clock_.now(), [this](const Pending& due) {
    switch (due.what) {
      case Pending::What::kNameDialog:
        name_open_ = true;
        field_text.clear();
        break;
      case Pending::What::kPopup:
        popup_open_ = true;
        ++popups_shown;
        break;
      case Pending::What::kStore:
        store_open_ = true;
        break;
      case Pending::What::kClosePopup:
        popup_open_ = false;
        popup_closing_ = false;
        break;
      case Pending::What::kCloseDialog:
        close_open_ = true;
        break;
      case Pending::What::kStoreGone:
        store_open_ = false;
        closing_ = false;
        store_closed_at = due.at;
        break;
    }
  });
  if (changed) world_.invalidate(window_);
}

void SimGame::on_input(const sim::InputEvent& event) {
  if (event.foreground != window_) return;  // input for another window
  if (event.input.type == win32::INPUT_KEYBOARD) {
    on_key(event.input.payload.keyboard);
    return;
  }
  if (event.input.type == win32::INPUT_MOUSE &&
      (event.input.payload.mouse.flags & win32::MOUSEEVENTF_LEFTDOWN) != 0) {
    on_click({event.cursor.x, event.cursor.y});
  }
}

void SimGame::on_click(Point at) {
  const double now = clock_.now();
  if (popup_open_) {
    if (!popup_closing_ &&
        near(at, layout(ShopDialog::kRetry).ok, kButtonHalfWidth, kButtonHalfHeight)) {
      ++popups_dismissed;
      popup_closing_ = true;
      schedule(now + popup_close_latency, Pending::What::kClosePopup);
    } else {
      ++stray_clicks;
    }
    return;
  }
  if (name_open_) {
    const reference::ShopDialogLayout l = layout(ShopDialog::kName);
    if (near(at, l.ok, kButtonHalfWidth, kButtonHalfHeight)) {
      confirm_name();
    } else if (!l.field || !near(at, *l.field, kFieldHalfWidth, kFieldHalfHeight)) {
      ++stray_clicks;
    }
    return;
  }
  if (close_open_) {  // modal like the other dialogs; its Cancel is never clicked here
    if (near(at, layout(ShopDialog::kClose).ok, kButtonHalfWidth, kButtonHalfHeight)) {
      confirm_close();
    } else {
      ++stray_clicks;
    }
    return;
  }
  if (store_open_ && inside(at, store_layout().button)) {
    ++close_store_clicks;
    if (!closing_) {  // one close at a time: a second click while one is under way does nothing
      closing_ = true;
      close_clicked_at = now;
      schedule(now + close_dialog_latency, Pending::What::kCloseDialog);
    }
    return;
  }
  if (!near(at, permit(), kPermitIcon.width / 2, kPermitIcon.height / 2)) {
    ++stray_clicks;
    return;
  }
  permit_clicks.push_back(now);
  if (!last_permit_click_ || now - *last_permit_click_ > double_click_time) {
    last_permit_click_ = now;
    return;
  }
  last_permit_click_.reset();
  ++double_clicks;
  // While an answer is on its way, further double-clicks get none; so does one while a store close
  // is under way (its confirmation or the window's leaving is pending).
  if (!pending_.empty()) return;
  const PermitAnswer answer =
      permit_answers.empty() ? PermitAnswer::kNothing : permit_answers.front();
  if (!permit_answers.empty()) permit_answers.pop_front();
  if (answer == PermitAnswer::kNameDialog) {
    schedule(now + dialog_latency, Pending::What::kNameDialog);
  } else if (answer == PermitAnswer::kFailurePopup) {
    schedule(now + dialog_latency, Pending::What::kPopup);
  }
}

void SimGame::on_key(const win32::Keyboard& key) {
  const bool up = (key.flags & win32::KEYEVENTF_KEYUP) != 0;
  const bool unicode = (key.flags & win32::KEYEVENTF_UNICODE) != 0;
  keys.push_back(
      {clock_.now(), key.scan, up, unicode, (key.flags & win32::KEYEVENTF_EXTENDEDKEY) != 0});
  if (up) return;
  if (unicode) {
    if (name_open_) field_text += utf8(key.scan);
    return;
  }
  if (key.scan != kEnterScan) return;
  if (popup_open_) {
    if (!popup_closing_) {
      ++popups_dismissed;
      popup_closing_ = true;
      schedule(clock_.now() + popup_close_latency, Pending::What::kClosePopup);
    }
  } else if (name_open_) {
    confirm_name();
  } else if (close_open_) {
    confirm_close();
  }
}

void SimGame::confirm_close() {
  ++close_confirmations;
  close_confirmed_at = clock_.now();
  close_open_ = false;  // the confirmation closes at once; the store window follows later
  world_.invalidate(window_);
  schedule(clock_.now() + store_close_latency, Pending::What::kStoreGone);
}

void SimGame::confirm_name() {
  submitted.push_back(field_text);
  field_text.clear();
  name_open_ = false;
  world_.invalidate(window_);
  const NameAnswer answer = name_answers.empty() ? NameAnswer::kStoreOpens : name_answers.front();
  if (!name_answers.empty()) name_answers.pop_front();
  schedule(clock_.now() + store_latency,
           answer == NameAnswer::kStoreOpens ? Pending::What::kStore : Pending::What::kPopup);
}

void SimGame::paint(sim::Surface& content) const {
  ScreenFrame frame = reference::blank_frame(content.width, content.height);
  permit_scene::paint_floor(frame);
  if (store_open_) {
    reference::render_owner_store(reference::OwnerStore::kFirst, 1.0, kStoreAt, frame);
  }
  if (name_open_) reference::render_shop_dialog(ShopDialog::kName, 1.0, kDialogAt, frame);
  if (popup_open_) reference::render_shop_dialog(ShopDialog::kRetry, 1.0, kDialogAt, frame);
  if (close_open_) {
    reference::render_shop_dialog(ShopDialog::kClose, 1.0, dialog_at(ShopDialog::kClose), frame);
  }
  content.bgra = std::move(frame.bgra);
}

std::vector<std::string> SimGame::key_timeline(double start, bool with_ups) const {
  std::vector<std::string> out;
  for (const Key& k : keys) {
    if (k.unicode || (k.up && !with_ups)) continue;
    const long ms = std::lround((k.at - start) * 1000);
    out.push_back(std::string(k.up ? "up " : "down ") + std::to_string(k.scan) + "@" +
                  std::to_string(ms));
  }
  return out;
}

}  // namespace varn::testing
