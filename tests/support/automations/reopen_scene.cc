#include "support/automations/reopen_scene.h"

#include "recognition/owner_store.h"
#include "support/automations/sale_dialog_painter.h"

namespace varn::testing {

namespace {

bool inside(const PanelBox& box, Point p) {
  return p.x >= box.left && p.x < box.left + box.width && p.y >= box.top &&
         p.y < box.top + box.height;
}

// The OK button's box around its point: the renderer's buttons are 57 × 26 at scale 1.
PanelBox ok_box(Point ok) { return {ok.x - 28, ok.y - 13, 57, 26}; }

}  // namespace

ReopenScene::ReopenScene(ScreenDesktop& desktop, FakeClock& clock)
    : desktop_(desktop), clock_(clock) {
  desktop_.before_grab = [this] { paint(); };
  desktop_.on_input = [this](const ScreenInput& input) { on_input(input); };
}

bool ReopenScene::store_visible() const {
  return !confirmed_at || clock_.now() < *confirmed_at + leave_delay;
}

bool ReopenScene::message_visible() const {
  return message_shows && close_clicked_at && !confirmed_at &&
         clock_.now() >= *close_clicked_at + message_delay;
}

reference::ShopDialogLayout ReopenScene::message_layout() const {
  return reference::shop_dialog_layout(reference::ShopDialog::kClose, 1.0, message_at);
}

StorePoints ReopenScene::store_points() {
  const WindowRect& r = desktop_.game_rect;
  const OwnerStoreMatch m = detect_owner_store(desktop_.frame(ScreenDesktop::kGame));
  return {{r.left + m.button.x, r.top + m.button.y}, {r.left + m.sold.x, r.top + m.sold.y}};
}

void ReopenScene::paint() {
  const std::pair<bool, bool> now{store_visible(), message_visible()};
  if (painted_ == now) return;
  painted_ = now;
  const WindowRect& r = desktop_.game_rect;
  fill_rect(desktop_.screen, r.left, r.top, r.right, r.bottom, kGameScene);
  if (now.first) {
    reference::render_owner_store(reference::OwnerStore::kFirst, 1.0, store_at, desktop_.screen);
  }
  if (now.second) {
    reference::render_shop_dialog(reference::ShopDialog::kClose, 1.0, message_at, desktop_.screen);
  }
}

void ReopenScene::on_input(const ScreenInput& input) {
  paint();
  if (input.kind == "click" && store_visible() && !close_clicked_at &&
      inside(reference::owner_store_layout(reference::OwnerStore::kFirst, 1.0, store_at).button,
             input.point)) {
    close_clicked_at = input.at;
  } else if (message_visible() &&
             (input.kind == "enter" ||
              (input.kind == "click" && inside(ok_box(message_layout().ok), input.point)))) {
    confirmed_at = input.at;
  }
  paint();
}

}  // namespace varn::testing
