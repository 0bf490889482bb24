#include "support/automations/relist_game.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "automations/sale_dialog.h"
#include "automations/sale_mask.h"
#include "reference/frame_paint.h"
#include "reference/reference_renderer.h"

namespace varn::testing {
namespace {

using reference::OwnerStore;
using reference::ShopDialog;

// Window-relative places of the scene (800 x 600). The inventory, its tab row and the permit's
// slot are where SimGame draws them, so the permit SimGame answers to stays where it is seen.
constexpr PanelBox kInventory{560, 380, 220, 200};
constexpr PanelBox kInventoryTabs{560, 380, 220, 18};
constexpr PanelBox kEtcTab{612, 382, 40, 14};
constexpr PanelBox kCashTab{668, 382, 40, 14};
constexpr PanelBox kPermitSlot{604, 424, 32, 32};
constexpr PanelBox kItemSlot{648, 424, 32, 32};
constexpr PanelBox kCashItemSlot{692, 424, 32, 32};
constexpr Point kStoreAt{40, 60};  // the own store window, 260 x 200 at scale 1
// Open Store, in the store window's own pixels: between Sold Items and Close Store, in their
// column.
constexpr PanelBox kOpenButton{150, 120, 78, 22};
constexpr PanelBox kConfirmPanel{300, 110, 300, 120};
constexpr PanelBox kConfirmOk{425, 200, 50, 18};
constexpr Point kConfirmHeader{450, 130};
constexpr Point kUnknownDialogAt{230, 300};

constexpr Rgb kBackground{24, 28, 36};
constexpr Rgb kInventoryGrey{80, 80, 88};
constexpr Rgb kTabGrey{60, 60, 66};
constexpr Rgb kTabLit{150, 150, 158};
constexpr Rgb kTabInk{30, 30, 34};
constexpr Rgb kEmptySlot{70, 70, 78};
constexpr Rgb kPermitPurple{150, 60, 160};
constexpr Rgb kCashItemGold{200, 170, 60};
constexpr Rgb kOpenGreen{70, 150, 90};
constexpr Rgb kOpenGrey{150, 150, 150};
constexpr Rgb kOpenInk{20, 30, 20};
constexpr Rgb kOpenGreyInk{110, 110, 110};

constexpr int kScanCtrl = 29;
constexpr int kScanA = 30;
constexpr std::size_t kFieldMaxDigits = 10;

Point centre(const PanelBox& b) { return {b.left + b.width / 2, b.top + b.height / 2}; }

bool inside(Point p, const PanelBox& b) {
  return p.x >= b.left && p.x < b.left + b.width && p.y >= b.top && p.y < b.top + b.height;
}

PanelBox shifted(const PanelBox& b, Point by) {
  return {b.left + by.x, b.top + by.y, b.width, b.height};
}

// A box of TO SELL dialog units [x0, x1) × [y0, y1) at scale 1.
PanelBox sale_box(Point origin, int x0, int y0, int x1, int y1) {
  return {origin.x + x0, origin.y + y0, x1 - x0, y1 - y0};
}

Point screen(Point window_point) {
  return {SimGame::kRect.left + window_point.x, SimGame::kRect.top + window_point.y};
}

Point window(Point screen_point) {
  return {screen_point.x - SimGame::kRect.left, screen_point.y - SimGame::kRect.top};
}

// A few dark strokes, so a lit tab or a button has features a patch sample can hold on to.
void label(ScreenFrame& frame, const PanelBox& box, Rgb ink, int strokes) {
  const int step = box.width / (strokes + 1);
  for (int i = 1; i <= strokes; ++i) {
    const int height = box.height / 2 + (i % 2) * 2;
    reference::fill(frame, {box.left + i * step, box.top + (box.height - height) / 2, 2, height},
                    ink);
  }
}

Json colours_json(const std::vector<Rgb>& colours) {
  Json out = Json::array();
  for (const Rgb& c : colours) out.push_back(Json::array({c.r, c.g, c.b}));
  return out;
}

Json capture_json(Point point, const std::vector<Rgb>& sample) {
  return Json{{"point", Json::array({point.x, point.y})}, {"sample", colours_json(sample)}};
}

}  // namespace

RelistGame::RelistGame(SimGame& game, sim::World& world, FakeClock& clock)
    : game_(game), world_(world), clock_(clock) {
  world_.set_painter(game_.window(), [this](sim::Surface& s) { paint(s); });
  hook_ = world_.on_input([this](const sim::InputEvent& e) { on_input(e); });
  names_seen_ = game_.submitted.size();
  world_.invalidate(game_.window());
}

RelistGame::~RelistGame() {
  world_.remove_hook(hook_);
  // The window outlives this layer: leave it a painter that needs nothing of it.
  world_.set_painter(game_.window(), [](sim::Surface& s) { s.fill(kBackground); });
}

Point RelistGame::etc_tab() const { return screen(centre(kEtcTab)); }
Point RelistGame::cash_tab() const { return screen(centre(kCashTab)); }
Point RelistGame::item() const { return screen(centre(kItemSlot)); }
Point RelistGame::open_store() const { return screen(centre(shifted(kOpenButton, kStoreAt))); }
Point RelistGame::confirm_header() const { return screen(kConfirmHeader); }
Point RelistGame::confirm_ok() const { return screen(centre(kConfirmOk)); }
Point RelistGame::close_store() const {
  return screen(centre(reference::owner_store_layout(OwnerStore::kFirst, 1.0, kStoreAt).button));
}
Point RelistGame::sold_items() const {
  return screen(centre(reference::owner_store_layout(OwnerStore::kFirst, 1.0, kStoreAt).sold));
}

void RelistGame::repaint() { world_.invalidate(game_.window()); }

void RelistGame::show_setup_store() { set_store(Store::kSetup); }

void RelistGame::set_store(Store look) {
  store_ = look;
  repaint();
}

void RelistGame::set_tab(Tab tab) {
  tab_ = tab;
  repaint();
}

void RelistGame::show_unknown_dialog(bool shown) {
  unknown_dialog_ = shown;
  repaint();
}

void RelistGame::open_sale(const std::string& quantity, const std::string& price) {
  sale_open_ = true;
  quantity_ = quantity;
  price_ = price;
  focus_ = Field::kPrice;
  selected_ = false;
  repaint();
}

void RelistGame::close_sale() {
  sale_open_ = false;
  focus_ = Field::kNone;
  selected_ = false;
  repaint();
}

Json RelistGame::capture_settings(DesktopApi& desktop, const std::string& quantity,
                                  const std::string& price, bool confirm) {
  const Tab tab_before = tab_;
  const Store store_before = store_;
  const WindowRect r = game_.rect();

  Json captures = Json::object();
  set_tab(Tab::kEtc);
  captures["etc"] = capture_json(etc_tab(), desktop.patch(etc_tab()));
  const ScreenFrame area = desktop.region(item().x - 10, item().y - 10, 20, 20);
  std::vector<Rgb> item_colours;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) item_colours.push_back(area.pixel(x, y));
  }
  captures["item"] = capture_json(item(), item_colours);
  set_tab(Tab::kCash);
  captures["cash"] = capture_json(cash_tab(), desktop.patch(cash_tab()));
  set_store(Store::kSetup);
  captures["open"] = capture_json(open_store(), desktop.patch(open_store()));
  if (confirm) {
    set_store(Store::kConfirming);
    captures["confirm_header"] = capture_json(confirm_header(), desktop.patch(confirm_header()));
    captures["confirm_ok"] = capture_json(confirm_ok(), desktop.patch(confirm_ok()));
  }

  // The reference: TO SELL with the amounts typed in, the caret still in the price field.
  set_store(Store::kSetup);
  open_sale(quantity, price);
  const ScreenFrame frame = desktop.frame(game_.identity());
  const SalePoints points = detect_sale_dialog(frame);
  const double scale = (points.price.y - points.quantity.y) / 28.0;
  Json reference{{"quantity", quantity},
                 {"price", price},
                 {"quantity_mask", sale_field_mask(frame, points.quantity, scale)},
                 {"price_mask", sale_field_mask(frame, points.price, scale)}};
  close_sale();
  tab_ = tab_before;
  store_ = store_before;
  repaint();

  return Json{{"version", 1},
              {"rect", Json::array({r.left, r.top, r.right, r.bottom})},
              {"captures", std::move(captures)},
              {"quantity", quantity},
              {"price", price},
              {"confirm", confirm},
              {"sale_reference", std::move(reference)}};
}

void RelistGame::schedule(double at, Pending::What what, Tab tab) {
  pending_.schedule({at, what, tab});
}

bool RelistGame::pending(Pending::What what) const {
  return pending_.any([what](const Pending& p) { return p.what == what; });
}

void RelistGame::update() {
  const bool changed = pending_.apply_due(clock_.now(), [this](const Pending& due) {
    switch (due.what) {
      case Pending::What::kTab:
        tab_ = due.tab;
        break;
      case Pending::What::kSale:
        sale_open_ = true;
        quantity_ = "1";
        price_.clear();
        focus_ = Field::kNone;
        selected_ = false;
        break;
      case Pending::What::kCloseSale:
        sale_open_ = false;
        focus_ = Field::kNone;
        if (unknown_after_listing) unknown_dialog_ = true;
        break;
      case Pending::What::kConfirm:
        store_ = Store::kConfirming;
        break;
      case Pending::What::kOpen:
        if (!store_opens) break;
        store_ = Store::kOpen;
        ++openings;
        if (!sell_outs.empty()) {
          schedule(due.at + sell_outs.front(), Pending::What::kSellOut);
          sell_outs.pop_front();
        }
        break;
      case Pending::What::kSellOut:
        store_ = Store::kNone;
        ++sell_outs_done;
        if (tab_after_sell_out) tab_ = *tab_after_sell_out;
        break;
      case Pending::What::kSetup:
        // A name answered with the failure popup opens no store.
        if (!game_.popup_open()) store_ = Store::kSetup;
        break;
    }
  });
  if (changed) repaint();
}

void RelistGame::on_input(const sim::InputEvent& event) {
  if (event.foreground != game_.window()) return;
  // SimGame has seen this input first: a store name it took opens the store in its setup look.
  if (game_.submitted.size() > names_seen_) {
    names_seen_ = game_.submitted.size();
    schedule(clock_.now() + game_.store_latency, Pending::What::kSetup);
  }
  if (event.input.type == win32::INPUT_KEYBOARD) {
    on_key(event.input.payload.keyboard);
  } else if (event.input.type == win32::INPUT_MOUSE &&
             (event.input.payload.mouse.flags & win32::MOUSEEVENTF_LEFTDOWN) != 0) {
    on_click(window({event.cursor.x, event.cursor.y}));
  }
}

std::string& RelistGame::focused_text() { return focus_ == Field::kPrice ? price_ : quantity_; }

void RelistGame::on_click(Point at) {
  const double now = clock_.now();
  // SimGame's dialogs and an unknown dialog are modal.
  if (game_.name_dialog_open() || game_.popup_open() || unknown_dialog_) return;

  if (sale_open_) {
    if (inside(at, sale_box(sale_origin, 159, 3, 301, 22))) {
      focus_ = Field::kQuantity;
      selected_ = false;
    } else if (inside(at, sale_box(sale_origin, 159, 31, 301, 50))) {
      focus_ = Field::kPrice;
      selected_ = false;
    } else if (inside(at, sale_box(sale_origin, 188, 126, 228, 148)) &&
               !pending(Pending::What::kCloseSale)) {
      listings.push_back({quantity_, price_});
      item_stock = std::max(0, item_stock - 1);
      schedule(now + listing_latency, Pending::What::kCloseSale);
    }
    repaint();
    return;
  }

  if (store_ == Store::kConfirming) {
    if (inside(at, kConfirmOk) && !pending(Pending::What::kOpen)) {
      ++confirm_clicks;
      store_ = Store::kSetup;  // the message closes; the store opens a moment later
      schedule(now + open_latency, Pending::What::kOpen);
      repaint();
    }
    return;
  }

  if (inside(at, kEtcTab)) {
    schedule(now + tab_latency, Pending::What::kTab, Tab::kEtc);
  } else if (inside(at, kCashTab)) {
    schedule(now + tab_latency, Pending::What::kTab, Tab::kCash);
  } else if (inside(at, kItemSlot) && tab_ == Tab::kEtc && item_stock > 0) {
    ++item_clicks;
    const bool second = last_item_click_ && now - *last_item_click_ <= game_.double_click_time;
    last_item_click_ = second ? std::nullopt : std::optional<double>(now);
    const bool opens = sale_opens && store_ == Store::kSetup && !pending(Pending::What::kSale);
    if (second) ++sale_double_clicks;
    if (opens && (second || opens_on_first_click)) {
      schedule(now + sale_latency, Pending::What::kSale);
    }
  } else if (inside(at, shifted(kOpenButton, kStoreAt)) && store_ == Store::kSetup &&
             !pending(Pending::What::kConfirm) && !pending(Pending::What::kOpen)) {
    ++open_store_clicks;
    schedule(now + confirm_latency,
             confirm_message ? Pending::What::kConfirm : Pending::What::kOpen);
  }
}

void RelistGame::on_key(const win32::Keyboard& key) {
  const bool up = (key.flags & win32::KEYEVENTF_KEYUP) != 0;
  const bool unicode = (key.flags & win32::KEYEVENTF_UNICODE) != 0;
  if (!unicode && key.scan == kScanCtrl) {
    ctrl_down_ = !up;
    return;
  }
  if (up || !sale_open_ || focus_ == Field::kNone || game_.name_dialog_open()) return;
  if (!unicode && key.scan == kScanA && ctrl_down_) {
    if (select_all_works) selected_ = true;
    return;
  }
  if (!unicode || key.scan < '0' || key.scan > '9') return;
  std::string& text = focused_text();
  if (selected_) {
    text.clear();
    selected_ = false;
  }
  if (text.size() < kFieldMaxDigits) text.push_back(static_cast<char>(key.scan));
  repaint();
}

void RelistGame::paint_inventory(ScreenFrame& frame) const {
  reference::fill(frame, kInventory, kInventoryGrey);
  reference::fill(frame, kInventoryTabs, kTabGrey);
  for (const auto& [box, tab] : {std::pair{kEtcTab, Tab::kEtc}, std::pair{kCashTab, Tab::kCash}}) {
    if (tab_ == tab) {
      reference::fill(frame, box, kTabLit);
      label(frame, box, kTabInk, tab == Tab::kEtc ? 3 : 4);
    }
  }
  for (const PanelBox& slot : {kPermitSlot, kItemSlot, kCashItemSlot}) {
    reference::fill(frame, slot, kEmptySlot);
  }
  if (tab_ == Tab::kCash) {
    reference::fill(frame, kPermitSlot, kPermitPurple);
    reference::fill(frame, {kCashItemSlot.left + 6, kCashItemSlot.top + 6, 20, 20}, kCashItemGold);
  } else if (item_stock > 0) {
    // The item: a shaded icon with a dark diagonal, so its 20 × 20 sample is unmistakable.
    for (int y = 0; y < kItemSlot.height; ++y) {
      for (int x = 0; x < kItemSlot.width; ++x) {
        const Rgb c =
            std::abs(x - y) < 3 ? Rgb{30, 20, 20} : Rgb{200 - 3 * x, 90 + 4 * y, 60 + 2 * (x + y)};
        reference::put(frame, kItemSlot.left + x, kItemSlot.top + y, c);
      }
    }
  }
}

void RelistGame::paint_store(ScreenFrame& frame) const {
  if (store_ == Store::kNone) return;
  reference::render_owner_store(OwnerStore::kFirst, 1.0, kStoreAt, frame);
  const PanelBox button = shifted(kOpenButton, kStoreAt);
  const bool greyed = store_ == Store::kOpen;
  reference::fill(frame, button, greyed ? kOpenGrey : kOpenGreen);
  // The label stays clear of the bottom rows, where the grey of a disabled button is read.
  label(frame, {button.left, button.top, button.width, button.height - 8},
        greyed ? kOpenGreyInk : kOpenInk, 4);
}

void RelistGame::paint_confirmation(ScreenFrame& frame) const {
  reference::fill(frame, kConfirmPanel, reference::kPanelBlue);
  for (int i = 0; i < 5; ++i) {
    reference::fill(frame, {kConfirmHeader.x - 48 + i * 20, kConfirmHeader.y - 5, 12 + 2 * i, 10},
                    reference::kLabelCream);
  }
  reference::fill(frame, kConfirmOk, reference::kButtonOrange);
  label(frame, kConfirmOk, reference::kTextWhite, 2);
}

void RelistGame::paint(sim::Surface& content) const {
  ScreenFrame frame = reference::blank_frame(content.width, content.height, kBackground);
  paint_inventory(frame);
  paint_store(frame);
  if (store_ == Store::kConfirming) paint_confirmation(frame);
  if (sale_open_) {
    SaleDialogDrawing drawing;
    drawing.origin = sale_origin;
    drawing.quantity = quantity_;
    drawing.price = price_;
    drawing.bundle = bundle_ticked;
    drawing.caret = focus_ == Field::kQuantity ? Caret::kQuantity
                    : focus_ == Field::kPrice  ? Caret::kPrice
                                               : Caret::kNone;
    paint_sale_dialog(frame, drawing);
  }
  if (unknown_dialog_) {
    reference::render_shop_dialog(ShopDialog::kClose, 1.0, kUnknownDialogAt, frame);
  }
  // SimGame's own dialogs, where SimGame puts them.
  const auto paint_game_dialog = [&](ShopDialog kind) {
    const reference::ShopDialogLayout l = game_.layout(kind);
    reference::render_shop_dialog(kind, 1.0, window({l.dialog.left, l.dialog.top}), frame);
  };
  if (game_.name_dialog_open()) paint_game_dialog(ShopDialog::kName);
  if (game_.popup_open()) paint_game_dialog(ShopDialog::kRetry);
  if (overpaint) overpaint(frame);
  content.bgra = std::move(frame.bgra);
}

}  // namespace varn::testing
