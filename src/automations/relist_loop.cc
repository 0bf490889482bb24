#include "automations/relist_loop.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "automations/loop_settings.h"
#include "core/error.h"
#include "desktop/patch_grid.h"
#include "recognition/dialog_panels.h"
#include "recognition/patch_compare.h"
#include "settings/constants.h"
#include "settings/hotkeys.h"

namespace varn {

namespace {

using namespace relist_text;

constexpr const char* kSetupRemains =
    "Store is no longer open but its setup remains visible. Inspect it manually.";

// The item sample: 20 × 20 pixels whose top-left corner is 10 left of and 10 above the point.
constexpr int kItemSide = 20;
constexpr int kItemHalf = 10;
constexpr std::size_t kItemColours = 400;
constexpr std::size_t kItemLeastMatching = 396;  // 0.99 of 400
constexpr int kItemTolerance = 12;

// Open Store is Close Store's column at most this far across.
constexpr int kOpenAcross = 20;
// The grey probe of a disabled Open Store, rows below its saved point.
constexpr int kGreyProbeBelow = 7;

constexpr std::uint16_t kScanCtrl = 29;
constexpr std::uint16_t kScanA = 30;
constexpr int kVkCtrl = 17;
// Distance of the price field below the quantity field at scale 1, pixels.
constexpr double kFieldSpacing = 28;
// Positive due steps in a row that "confirm", "opened" and "watch" need.
constexpr int kSightings = 2;

const Target& session_target(const ClickSession& session) {
  if (!session.target) throw ValueError(kNoTargetMessage);
  return *session.target;
}

// Complete validation against the window the run was started for, then a copy made through JSON
// text, so the worker shares nothing with the caller's record and holds only JSON types.
Json validated_copy(const Json& config, const Target& target) {
  validate_loop_settings(config, true, target.rect());
  std::optional<Json> copy = parse_json_text(write_json_line(config));
  if (!copy) throw ValueError(kBadCaptures);  // the writer's own line always reads back
  return std::move(*copy);
}

std::map<std::string, LoopCapture, std::less<>> read_captures(const Json& config) {
  std::map<std::string, LoopCapture, std::less<>> out;
  // Validated: every entry has a point of two integers and colours of three 0-255 integers.
  for (const auto& [key, entry] : config.at("captures").items()) {
    LoopCapture capture;
    const Json& point = entry.at("point");
    capture.point = {point.at(0).get<int>(), point.at(1).get<int>()};
    for (const Json& colour : entry.at("sample")) {
      capture.sample.push_back(
          {colour.at(0).get<int>(), colour.at(1).get<int>(), colour.at(2).get<int>()});
    }
    out.emplace(key, std::move(capture));
  }
  return out;
}

bool item_match(const std::vector<Rgb>& saved, const std::vector<Rgb>& live) {
  if (saved.size() != kItemColours || live.size() != kItemColours) return false;
  std::size_t matching = 0;
  for (std::size_t i = 0; i < kItemColours; ++i) {
    if (colour_distance(saved[i], live[i]) <= kItemTolerance) ++matching;
  }
  return matching >= kItemLeastMatching;
}

}  // namespace

RelistLoop::RelistLoop(ClickSession& session_, const Json& settings)
    : session(session_),
      desktop(session_.desktop),
      target(session_target(session_)),
      clock(session_.clock),
      config(validated_copy(settings, target)),
      captures(read_captures(config)),
      permit_sample(desktop.patch(target.point())) {
  stage = RelistStage::kCapture;
  if (!matches("cash")) throw ValueError(kCashNotSelected);
}

const LoopCapture& RelistLoop::capture(std::string_view key) const {
  const auto found = captures.find(key);
  if (found == captures.end()) throw ValueError(kBadCaptures);
  return found->second;
}

Point RelistLoop::screen_point(Point frame_point) const {
  return {frame_point.x + target.rect().left, frame_point.y + target.rect().top};
}

bool RelistLoop::safe() {
  session.check_target();
  if (!session.active || held(desktop, session.stop_keys)) throw ValueError(kStoppedByUser);
  if (desktop.owner(capture("open").point) != target.identity()) throw ValueError(kOpenCovered);
  for (const KeyName& modifier : MODIFIERS) {
    if (modifier.code == kVkCtrl && selecting) continue;  // the worker's own Ctrl+A
    if (desktop.pressed(modifier.code)) throw ValueError(kModifiersHeld);
  }
  return true;
}

std::vector<Rgb> RelistLoop::pixels(std::string_view key) {
  const Point p = capture(key).point;
  if (key != "item") return desktop.patch(p);
  const ScreenFrame area = desktop.region(p.x - kItemHalf, p.y - kItemHalf, kItemSide, kItemSide);
  std::vector<Rgb> out;
  out.reserve(kItemColours);
  for (int y = 0; y < kItemSide; ++y) {
    for (int x = 0; x < kItemSide; ++x) out.push_back(area.pixel(x, y));
  }
  return out;
}

bool RelistLoop::matches(std::string_view key) {
  const std::vector<Rgb>& saved = capture(key).sample;
  const std::vector<Rgb> live = pixels(key);
  if (key == "item") return item_match(saved, live);
  return patch_match(saved, live);
}

void RelistLoop::click(std::string_view key) {
  safe();
  const Point p = capture(key).point;
  if (desktop.owner(p) != target.identity()) throw ValueError(kControlCovered);
  desktop.click(p, target.identity());
}

void RelistLoop::advance(RelistStage new_stage, double delay, double timeout) {
  const double now = clock();
  stage = new_stage;
  next = now + delay;
  deadline = now + timeout;
  hits = 0;
}

OwnerStoreMatch RelistLoop::owner(const ScreenFrame& frame) {
  const OwnerStoreMatch result = detect_owner_store(frame);
  const Point close = screen_point(result.button);
  const Point sold = screen_point(result.sold);
  const Point p = capture("open").point;
  if (std::abs(p.x - close.x) > kOpenAcross || !(sold.y < p.y && p.y < close.y)) {
    throw ValueError(kStoreMoved);
  }
  return result;
}

void RelistLoop::begin() {
  safe();
  (void)owner(desktop.frame(target.identity()));
  if (!matches("open")) throw ValueError(kNotSetupState);
  advance(RelistStage::kEtc);
}

bool RelistLoop::disabled_open(const ScreenFrame& frame) {
  const Point p = capture("open").point;
  const Rgb c = frame.pixel(p.x - target.rect().left, p.y - target.rect().top + kGreyProbeBelow);
  const int low = std::min({c.r, c.g, c.b});
  const int high = std::max({c.r, c.g, c.b});
  return low >= 110 && high <= 230 && high - low < 20;
}

SalePoints RelistLoop::sale() {
  safe();
  const SalePoints found = detect_sale_dialog(desktop.frame(target.identity()));
  return {screen_point(found.quantity), screen_point(found.price), screen_point(found.ok),
          screen_point(found.header)};
}

bool RelistLoop::sale_guard() {
  try {
    safe();
    return sale_points && sale() == *sale_points;
  } catch (const ValueError&) {
    return false;
  } catch (const OsError&) {
    return false;
  }
}

bool RelistLoop::open_guard() {
  try {
    safe();
    return matches("confirm_header");
  } catch (const ValueError&) {
    return false;
  } catch (const OsError&) {
    return false;
  }
}

std::optional<SalePoints> RelistLoop::visible_sale() {
  try {
    return sale();
  } catch (const NoUniqueSaleDialog&) {
    return std::nullopt;
  }
}

bool RelistLoop::store_in_view(const ScreenFrame& frame) {
  try {
    (void)owner(frame);
    return true;
  } catch (const NoUniqueOwnerStore&) {
    return false;
  }
}

void RelistLoop::set_status() {
  std::string& text = session.reason;
  text.assign("Relisting loop: ");
  text.append(stage_text(stage));
  text.append(" | verified openings: ");
  text.append(std::to_string(cycles));
  text.push_back('.');
}

bool RelistLoop::tick() {
  // Also between steps: an emergency stop, a covered store or a held modifier ends the run
  // within one session poll.
  safe();
  const double now = clock();
  if (now < next) return false;
  const bool idle = stage == RelistStage::kCapture;
  if (!idle && stage != RelistStage::kWatch && now >= deadline) {
    throw ValueError("Relisting step timed out: " + std::string(stage_text(stage)) +
                     ". Inspect the game before restarting.");
  }
  set_status();
  next = now + kStepSpacing;

  switch (stage) {
    case RelistStage::kCapture:
      return false;
    case RelistStage::kEtc:
      return step_etc();
    case RelistStage::kItem:
      return step_item();
    case RelistStage::kItemSecond:
      return step_item_second();
    case RelistStage::kSale:
      return step_sale();
    case RelistStage::kQuantity:
      return step_field(false);
    case RelistStage::kPrice:
      return step_field(true);
    case RelistStage::kSaleOk:
      return step_sale_ok();
    case RelistStage::kListed:
      return step_listed();
    case RelistStage::kCash:
      return step_cash();
    case RelistStage::kConfirm:
      return step_confirm();
    case RelistStage::kOpened:
      return step_opened();
    case RelistStage::kWatch:
      return step_watch();
  }
  return false;
}

bool RelistLoop::step_etc() {
  (void)owner(desktop.frame(target.identity()));
  click("etc");
  advance(RelistStage::kItem);
  return false;
}

bool RelistLoop::step_item() {
  if (!matches("etc")) return false;  // the Etc tab does not show yet
  if (!matches("item")) throw ValueError(kItemMissing);
  (void)owner(desktop.frame(target.identity()));
  click("item");
  item_click_at = clock();
  advance(RelistStage::kItemSecond, kSecondClickDelay);
  return false;
}

bool RelistLoop::step_item_second() {
  if (std::optional<SalePoints> found = visible_sale()) {
    // The dialog opened on the first click: no second click.
    sale_points = *found;
    advance(RelistStage::kQuantity);
    return false;
  }
  if (!matches("item")) throw ValueError(kItemChanged);
  if (clock() - item_click_at.value_or(0) > kLatestSecondClick) throw ValueError(kLateClick);
  click("item");
  advance(RelistStage::kSale);
  return false;
}

bool RelistLoop::step_sale() {
  if (std::optional<SalePoints> found = visible_sale()) {
    sale_points = *found;
    advance(RelistStage::kQuantity);
  }
  return false;
}

bool RelistLoop::step_field(bool price) {
  if (!sale_guard()) throw ValueError(kFieldChanged);
  const SalePoints& points = *sale_points;
  desktop.click(price ? points.price : points.quantity, target.identity());
  selecting = true;
  try {
    desktop.press_scans({kScanCtrl, kScanA}, target.identity(), sale_guard_fn());
  } catch (...) {
    selecting = false;
    throw;
  }
  selecting = false;
  const Json& text = config.at(price ? "price" : "quantity");
  desktop.type_text(text.get_ref<const std::string&>(), target.identity(), sale_guard_fn());
  advance(price ? RelistStage::kSaleOk : RelistStage::kPrice);
  return false;
}

bool RelistLoop::step_sale_ok() {
  if (!sale_guard()) throw ValueError(kSaleChanged);
  const ScreenFrame frame = desktop.frame(target.identity());
  const SalePoints points = detect_sale_dialog(frame);
  const double scale = (points.price.y - points.quantity.y) / kFieldSpacing;
  const SalePoints on_screen{screen_point(points.quantity), screen_point(points.price),
                             screen_point(points.ok), screen_point(points.header)};
  if (!sale_points || on_screen != *sale_points) throw ValueError(kMovedBeforeConfirm);
  // One readback per cycle: a mismatch is never retried.
  if (!sale_readback_matches(config, frame, points, scale)) throw ValueError(kReadback);
  safe();
  desktop.click(sale_points->ok, target.identity());
  advance(RelistStage::kListed);
  return false;
}

bool RelistLoop::step_listed() {
  const ScreenFrame frame = desktop.frame(target.identity());
  try {
    (void)detect_sale_dialog(frame);
    return false;  // still open
  } catch (const NoUniqueSaleDialog&) {
  }
  if (!dialog_panels(frame).empty()) throw ValueError(kUnknownAfterListing);
  try {
    (void)owner(frame);
  } catch (const ValueError&) {
    return false;  // the store is not back in view (or not in place) yet
  }
  click("cash");
  advance(RelistStage::kCash);
  return false;
}

bool RelistLoop::step_cash() {
  if (!matches("cash")) return false;  // the Cash tab does not show yet
  (void)owner(desktop.frame(target.identity()));
  if (!matches("open")) throw ValueError(kOpenChanged);
  click("open");
  const bool confirm = config.at("confirm").get<bool>();
  advance(confirm ? RelistStage::kConfirm : RelistStage::kOpened, kStageDelay, kOpeningTimeout);
  return false;
}

bool RelistLoop::step_confirm() {
  if (!open_guard()) {
    hits = 0;
    return false;
  }
  if (++hits < kSightings) return false;
  if (!open_guard()) {  // once more right before the click
    hits = 0;
    return false;
  }
  click("confirm_ok");
  advance(RelistStage::kOpened, kStageDelay, kOpeningTimeout);
  return false;
}

bool RelistLoop::step_opened() {
  const ScreenFrame frame = desktop.frame(target.identity());
  OwnerStoreMatch store;
  try {
    store = owner(frame);
  } catch (const ValueError&) {
    return false;  // neither counts nor resets
  }
  if (!dialog_panels(frame).empty()) return false;
  if (matches("open")) {
    hits = 0;
    return false;
  }
  if (config.at("confirm").get<bool>() && matches("confirm_header")) {
    hits = 0;
    return false;
  }
  if (!disabled_open(frame)) {
    hits = 0;
    return false;
  }
  if (++hits < kSightings) return false;
  watch_samples = {{store.button, patch_sample(frame, store.button)},
                   {store.sold, patch_sample(frame, store.sold)}};
  cycles += 1;
  advance(RelistStage::kWatch);
  return false;
}

bool RelistLoop::step_watch() {
  const ScreenFrame frame = desktop.frame(target.identity());
  if (!dialog_panels(frame).empty()) throw ValueError(kUnknownWhileWatching);
  if (store_in_view(frame)) {
    hits = 0;
    if (matches("open")) throw ValueError(kSetupRemains);
    return false;
  }
  // The store is not recognised: gone, unless its controls are still on screen.
  if (owner_controls_remain(watch_samples, frame)) throw ValueError(kControlsRemain);
  if (!matches("cash") || !patch_match(permit_sample, desktop.patch(target.point()))) {
    throw ValueError(kGoneUnverified);
  }
  if (++hits < kSightings) return false;
  stage = RelistStage::kCapture;
  hits = 0;
  return true;
}

}  // namespace varn
