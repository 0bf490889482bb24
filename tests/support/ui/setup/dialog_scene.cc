#include "support/ui/setup/dialog_scene.h"

#include <stdexcept>
#include <utility>

#include "support/recognition/frame_paint.h"

namespace varn::test {

DialogScene::DialogScene(sim::World& world, WindowRect rect) : world_(world) {
  create(rect, {});
  world_.set_cursor({5, 5});
}

void DialogScene::create(WindowRect rect, win32::HWND handle) {
  window_ = world_.create_window({.pid = pid_,
                                  .title = u"MapleStory",
                                  .rect = to_win32(rect),
                                  .painter = [this](sim::Surface& s) { paint(s); },
                                  .handle = handle});
  world_.set_foreground(window_);
}

WindowRect DialogScene::rect() const {
  const win32::RECT r = world_.rect(window_);
  return {r.left, r.top, r.right, r.bottom};
}

Target DialogScene::target() const {
  const WindowRect r = rect();
  return Target(identity(), {r.left + kPermitAt.x, r.top + kPermitAt.y}, r);
}

Point DialogScene::plain_point() const {
  const WindowRect r = rect();
  return {r.left + 60, r.bottom - 40};
}

void DialogScene::show(ShopDialog kind, Point at) {
  shown_[kind] = at;
  world_.invalidate(window_);
}

void DialogScene::hide(ShopDialog kind) {
  shown_.erase(kind);
  world_.invalidate(window_);
}

reference::ShopDialogLayout DialogScene::layout(ShopDialog kind) const {
  const auto it = shown_.find(kind);
  if (it == shown_.end()) throw std::logic_error("the dialog is not shown");
  const WindowRect r = rect();
  return reference::shop_dialog_layout(kind, 1.0, {r.left + it->second.x, r.top + it->second.y});
}

Point DialogScene::header_centre(ShopDialog kind) const {
  const PanelBox h = layout(kind).header;
  return {h.left + h.width / 2, h.top + h.height / 2};
}

void DialogScene::repaint() { world_.invalidate(window_); }

void DialogScene::move_by(int dx, int dy) {
  const WindowRect r = rect();
  world_.move_window(window_, {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
}

void DialogScene::resize_by(int dw, int dh) {
  const WindowRect r = rect();
  world_.move_window(window_, {r.left, r.top, r.right + dw, r.bottom + dh});
}

void DialogScene::close() { world_.close_window(window_); }

void DialogScene::replace_by_new_process(std::uint32_t pid) {
  const WindowRect r = rect();
  const win32::HWND handle = window_;
  world_.close_window(window_);
  pid_ = pid;
  create(r, handle);
}

void DialogScene::paint(sim::Surface& content) const {
  ScreenFrame frame = reference::blank_frame(content.width, content.height, kBackground);
  for (const auto& [kind, at] : shown_) reference::render_shop_dialog(kind, 1.0, at, frame);
  if (overpaint) overpaint(frame);
  content.bgra = std::move(frame.bgra);
}

}  // namespace varn::test
