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

ReopenScene::ReopenScene(GameScreen& screen, FakeClock& clock) : screen_(screen), clock_(clock) {
  screen_.before_grab = [this] { paint(); };
  screen_.on_input = [this](const GameInput& input) { on_input(input); };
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
  const WindowRect r = screen_.desktop.rect(GameScreen::kGame.handle);
  const OwnerStoreMatch m = detect_owner_store(screen_.desktop.frame(GameScreen::kGame));
  return {{r.left + m.button.x, r.top + m.button.y}, {r.left + m.sold.x, r.top + m.sold.y}};
}

void ReopenScene::paint() {
  const std::pair<bool, bool> now{store_visible(), message_visible()};
  if (painted_ == now) return;
  painted_ = now;
  ScreenFrame& picture = screen_.picture;
  fill_rect(picture, 0, 0, picture.width, picture.height, kGameScene);
  if (now.first) {
    reference::render_owner_store(reference::OwnerStore::kFirst, 1.0, store_at, picture);
  }
  if (now.second) {
    reference::render_shop_dialog(reference::ShopDialog::kClose, 1.0, message_at, picture);
  }
}

void ReopenScene::on_input(const GameInput& input) {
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
