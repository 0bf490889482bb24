#include "stand_in_scene.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "reference/frame_paint.h"
#include "reference/reference_renderer.h"
#include "support/session/permit_scene.h"

namespace varn::stand_in {
namespace {

using reference::ShopDialog;

// The scene's layout, colours and click targets, shared with the simulated game (client
// coordinates here).
namespace scene = testing::permit_scene;
using scene::kButtonHalfHeight;
using scene::kButtonHalfWidth;
using scene::kFieldHalfHeight;
using scene::kFieldHalfWidth;
using scene::kPermitIcon;
static_assert(kSceneWidth == scene::kWidth && kSceneHeight == scene::kHeight);
static_assert(kPermitX == kPermitIcon.left + kPermitIcon.width / 2 &&
              kPermitY == kPermitIcon.top + kPermitIcon.height / 2 &&
              kPermitHalf * 2 == kPermitIcon.width && kPermitIcon.width == kPermitIcon.height);
static_assert(kDialogLeft == scene::kDialogAt.x && kDialogTop == scene::kDialogAt.y);
static_assert(kStoreLeft == scene::kStoreAt.x && kStoreTop == scene::kStoreAt.y);

constexpr unsigned kEnterScan = 28;

reference::ShopDialogLayout layout(ShopDialog kind) {
  return reference::shop_dialog_layout(kind, 1.0, {kDialogLeft, kDialogTop});
}

bool within(int x, int y, Point centre, int half_width, int half_height) {
  return std::abs(x - centre.x) <= half_width && std::abs(y - centre.y) <= half_height;
}

}  // namespace

SceneWindow::SceneWindow(Scene& shared, HWND window, std::function<void()> publish)
    : shared_(shared),
      window_(window),
      publish_(std::move(publish)),
      frame_(reference::blank_frame(kSceneWidth, kSceneHeight)) {
  redraw();
}

void SceneWindow::start_over() {
  for (UINT_PTR id = kNameDue; id <= kPopupCloseDue; ++id) ::KillTimer(window_, id);
  pending_ = 0;
  popup_closing_ = false;
  next_answer_ = 0;
  last_permit_press_.reset();
  field_.clear();
  shared_.double_clicks.store(0);
  shared_.popups_shown.store(0);
  shared_.popups_dismissed.store(0);
  shared_.stray_clicks.store(0);
  shared_.name_length = 0;
  shared_.submitted.store(0);
  set_showing(0);
}

void SceneWindow::show(std::uint32_t which) { set_showing(which & (kShowsName | kShowsPopup)); }

void SceneWindow::set_showing(std::uint32_t bits) {
  showing_ = bits;
  shared_.showing.store(bits, std::memory_order_release);
  redraw();
  // Painted before the command returns, so the caller's capture sees it.
  ::UpdateWindow(window_);
  ::GdiFlush();
  publish_();
}

void SceneWindow::schedule(Pending what, unsigned after_ms) {
  pending_ |= 1u << what;
  ::SetTimer(window_, what, after_ms, nullptr);
}

void SceneWindow::timer(UINT_PTR id) {
  if (id < kNameDue || id > kPopupCloseDue || (pending_ & (1u << id)) == 0) return;
  ::KillTimer(window_, id);
  pending_ &= ~(1u << id);
  switch (id) {
    case kNameDue:
      field_.clear();
      set_showing(showing_ | kShowsName);
      break;
    case kPopupDue:
      shared_.popups_shown.fetch_add(1);
      set_showing(showing_ | kShowsPopup);
      break;
    case kStoreDue:
      set_showing(showing_ | kShowsStore);
      break;
    case kPopupCloseDue:
      popup_closing_ = false;
      set_showing(showing_ & ~kShowsPopup);
      break;
  }
}

void SceneWindow::press(int x, int y) {
  // The dialogs are modal: while one shows, only its own buttons (and the name field) answer.
  if ((showing_ & kShowsPopup) != 0) {
    if (!popup_closing_ &&
        within(x, y, layout(ShopDialog::kRetry).ok, kButtonHalfWidth, kButtonHalfHeight)) {
      dismiss_popup();
    } else {
      shared_.stray_clicks.fetch_add(1);
    }
    return;
  }
  if ((showing_ & kShowsName) != 0) {
    const reference::ShopDialogLayout l = layout(ShopDialog::kName);
    if (within(x, y, l.ok, kButtonHalfWidth, kButtonHalfHeight)) {
      submit_name();
    } else if (!l.field || !within(x, y, *l.field, kFieldHalfWidth, kFieldHalfHeight)) {
      shared_.stray_clicks.fetch_add(1);
    }
    return;
  }
  if (!within(x, y, {kPermitX, kPermitY}, kPermitHalf, kPermitHalf)) {
    shared_.stray_clicks.fetch_add(1);
    return;
  }
  const ULONGLONG now = ::GetTickCount64();
  if (!last_permit_press_ || now - *last_permit_press_ > kDoubleClickMs) {
    last_permit_press_ = now;
    return;
  }
  last_permit_press_.reset();
  shared_.double_clicks.fetch_add(1);
  publish_();
  // While an answer is on its way, further double-clicks get none.
  if (answer_pending()) return;
  const std::uint32_t length =
      std::min<std::uint32_t>(shared_.script_length, static_cast<std::uint32_t>(kMaxScript));
  if (next_answer_ >= static_cast<int>(length)) return;
  const Answer answer = shared_.script[next_answer_++];
  if (answer == kNameDialog) {
    schedule(kNameDue, kDialogLatencyMs);
  } else if (answer == kFailurePopup) {
    schedule(kPopupDue, kDialogLatencyMs);
  }
}

void SceneWindow::key_down(unsigned scan) {
  if (scan != kEnterScan) return;
  if ((showing_ & kShowsPopup) != 0) {
    if (!popup_closing_) dismiss_popup();
  } else if ((showing_ & kShowsName) != 0) {
    submit_name();
  }
}

void SceneWindow::character(wchar_t unit) {
  // Control characters (Enter's carriage return among them) are no part of a name.
  if ((showing_ & kShowsName) == 0 || unit < 0x20) return;
  field_ += static_cast<char16_t>(unit);
}

void SceneWindow::dismiss_popup() {
  shared_.popups_dismissed.fetch_add(1);
  popup_closing_ = true;
  schedule(kPopupCloseDue, kPopupCloseLatencyMs);
  publish_();
}

void SceneWindow::submit_name() {
  const std::size_t n = std::min<std::size_t>(field_.size(), kMaxName);
  for (std::size_t i = 0; i < n; ++i) shared_.name[i] = field_[i];
  shared_.name_length = static_cast<std::uint32_t>(n);
  shared_.submitted.fetch_add(1, std::memory_order_release);
  field_.clear();
  set_showing(showing_ & ~kShowsName);
  schedule(kStoreDue, kStoreLatencyMs);
}

void SceneWindow::redraw() {
  frame_ = reference::blank_frame(kSceneWidth, kSceneHeight);
  scene::paint_floor(frame_);
  if ((showing_ & kShowsStore) != 0) {
    reference::render_owner_store(reference::OwnerStore::kFirst, 1.0, {kStoreLeft, kStoreTop},
                                  frame_);
  }
  if ((showing_ & kShowsName) != 0) {
    reference::render_shop_dialog(ShopDialog::kName, 1.0, {kDialogLeft, kDialogTop}, frame_);
  }
  if ((showing_ & kShowsPopup) != 0) {
    reference::render_shop_dialog(ShopDialog::kRetry, 1.0, {kDialogLeft, kDialogTop}, frame_);
  }
  shared_.painted.store(frame_hash(frame_.bgra.data(), frame_.bgra.size() / 4),
                        std::memory_order_release);
  ::InvalidateRect(window_, nullptr, FALSE);
}

void SceneWindow::paint(HDC dc) const {
  // The frame's rows are top-down B, G, R, x: a 32-bit DIB with a negative height.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = frame_.width;
  info.bmiHeader.biHeight = -frame_.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ::StretchDIBits(dc, 0, 0, frame_.width, frame_.height, 0, 0, frame_.width, frame_.height,
                  frame_.bgra.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace varn::stand_in
