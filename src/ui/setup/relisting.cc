// The relisting settings as the window joins, checks and saves them, and the relisting captures:
// the six controls at the cursor and the TO SELL quantity and price reference.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "automations/sale_mask.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/unicode.h"
#include "recognition/patch_compare.h"
#include "settings/constants.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

// The item block: the 20 x 20 screen square whose top-left pixel is 10 px up and left of the point.
constexpr int kItemBlock = 20;
constexpr int kItemMargin = 10;
// How far Open Store may lie off the Close Store point horizontally, pixels.
constexpr int kOpenStoreSlack = 20;
// The TO SELL fields lie this many dialog units apart vertically.
constexpr double kSaleFieldSpacing = 28.0;
// A field mask with fewer dark cells shows no digits.
constexpr std::size_t kMinDarkCells = 4;

std::string trimmed(const std::string& text) { return trim_white_space_utf8(text).value_or(text); }

Json rect_list(const WindowRect& r) { return Json::array({r.left, r.top, r.right, r.bottom}); }

Json colours_json(const std::vector<Rgb>& colours) {
  Json out = Json::array();
  for (const Rgb& c : colours) out.push_back(Json::array({c.r, c.g, c.b}));
  return out;
}

std::optional<std::vector<Rgb>> colours_of(const Json& sample) {
  if (!sample.is_array()) return std::nullopt;
  std::vector<Rgb> out;
  for (const Json& c : sample) {
    if (!c.is_array() || c.size() != 3) return std::nullopt;
    out.push_back(Rgb{c[0].get<int>(), c[1].get<int>(), c[2].get<int>()});
  }
  return out;
}

bool is_loop_key(std::string_view key) {
  return std::find(LOOP_KEYS.begin(), LOOP_KEYS.end(), key) != LOOP_KEYS.end();
}

}  // namespace

// --- Relisting settings ---

Json SetupFlows::current_loop_settings(bool complete) {
  const SetupVariables& v = ports_.variables;
  Json joined = state.loop_config;
  joined["quantity"] = trimmed(v.loop_quantity.get());
  joined["price"] = trimmed(v.loop_price.get());
  joined["confirm"] = v.loop_confirm.get();
  if (complete) {
    if (!state.target) throw ValueError("Capture the permit first.");
    // A relisting run always names the store and always handles the failure popup.
    if (!v.switches.auto_enabled.get() || !v.retry_enabled.get()) {
      throw ValueError("Enable automatic store name and Retry popup before starting the loop.");
    }
    auto_name_handler(true);
    auto_retry_handler();
  }
  validate_loop_settings(
      joined, complete,
      state.target ? std::optional<WindowRect>(state.target->rect()) : std::nullopt);
  return joined;
}

void SetupFlows::save_loop_settings() {
  Json joined = current_loop_settings(false);
  atomic_bytes(ports_.loop_settings_path,
               loop_settings_bytes(joined, ports_.size_limits.loop_settings));
  state.loop_config = std::move(joined);
}

// --- Relisting captures ---

void SetupFlows::capture_loop(std::string_view key_in) {
  const std::string key(key_in);
  if (!is_loop_key(key) && key != "sale") throw ValueError("Unknown relisting capture.");
  if (!state.target) throw ValueError("Capture the permit first.");
  const Target target = *state.target;
  ports_.session.target = target;
  ports_.session.check_target();
  const Point point = ports_.desktop.cursor();

  // Captures of another window rectangle are dropped before the key's own tests.
  const Json rect = rect_list(target.rect());
  if (state.loop_config.at("rect") != rect) {
    Json fresh = state.loop_config;
    fresh["rect"] = rect;
    fresh["captures"] = Json::object();
    fresh["sale_reference"] = nullptr;
    state.loop_config = std::move(fresh);
  }
  if (key == "sale") {
    capture_sale_reference(target);
  } else {
    capture_loop_point(key, target, point);
  }
}

void SetupFlows::capture_sale_reference(const Target& target) {
  Json settings = current_loop_settings(false);  // the panel's inputs refuse before any read
  const ScreenFrame frame = ports_.desktop.frame(target.identity());
  const SalePoints sale = ports_.recognisers.sale_dialog(frame);
  const double scale = (sale.price.y - sale.quantity.y) / kSaleFieldSpacing;
  std::string quantity_mask = sale_field_mask(frame, sale.quantity, scale);
  std::string price_mask = sale_field_mask(frame, sale.price, scale);
  const auto dark = [](const std::string& mask) {
    return static_cast<std::size_t>(std::count(mask.begin(), mask.end(), '1'));
  };
  if (dark(quantity_mask) < kMinDarkCells || dark(price_mask) < kMinDarkCells) {
    throw ValueError(
        "Enter the desired quantity and price in TO SELL before capturing its reference.");
  }
  settings["rect"] = rect_list(target.rect());
  settings["sale_reference"] = Json{{"quantity", settings.at("quantity")},
                                    {"price", settings.at("price")},
                                    {"quantity_mask", std::move(quantity_mask)},
                                    {"price_mask", std::move(price_mask)}};
  // In place before the second check and the save: a failure there keeps it in memory for the
  // next successful save.
  state.loop_config = std::move(settings);
  ports_.session.check_target();
  save_loop_settings();
  ports_.variables.loop_hint.set(
      "Quantity/price reference captured. Cancel TO SELL manually, then select Cash.");
}

void SetupFlows::capture_loop_point(const std::string& key, const Target& target, Point point) {
  DesktopApi& desktop = ports_.desktop;
  const WindowRect& r = target.rect();
  if (desktop.owner(point) != target.identity() || point.x < r.left || point.x >= r.right ||
      point.y < r.top || point.y >= r.bottom) {
    throw ValueError("Hover over the loop control inside the captured game.");
  }
  std::vector<Rgb> sample;
  if (key == "item") {
    if (point.x < r.left + kItemMargin || point.x >= r.right - kItemMargin ||
        point.y < r.top + kItemMargin || point.y >= r.bottom - kItemMargin) {
      throw ValueError("Hover over the center of the item icon.");
    }
    const ScreenFrame block =
        desktop.region(point.x - kItemMargin, point.y - kItemMargin, kItemBlock, kItemBlock);
    sample.reserve(kItemBlock * kItemBlock);
    for (int y = 0; y < kItemBlock; ++y) {
      for (int x = 0; x < kItemBlock; ++x) sample.push_back(block.pixel(x, y));
    }
  } else {
    sample = desktop.patch(point);
  }
  if (key != "confirm_ok" && !distinctive_patch(sample)) {
    throw ValueError("Choose the control text or item icon, not a solid background.");
  }
  if (key == "open") {
    const OwnerStoreMatch store = ports_.recognisers.owner_store(desktop.frame(target.identity()));
    const bool beside_close = std::abs(point.x - r.left - store.button.x) <= kOpenStoreSlack;
    const bool between = store.sold.y + r.top < point.y && point.y < store.button.y + r.top;
    if (!beside_close || !between) {
      throw ValueError("Capture Open Store between Sold Items and Close Store in your own shop.");
    }
  }
  if (key == "confirm_ok") {
    const Json& captures = state.loop_config.at("captures");
    const auto header = captures.find("confirm_header");
    bool shown = false;
    if (header != captures.end()) {
      const std::optional<std::vector<Rgb>> saved = colours_of(header->at("sample"));
      const Json& at = header->at("point");
      shown = saved && patch_match(*saved, desktop.patch({at[0].get<int>(), at[1].get<int>()}));
    }
    if (!shown) {
      throw ValueError("Show and capture the opening-confirmation message before its OK button.");
    }
  }

  // An existing entry keeps its place; a new key goes at the end.
  state.loop_config["captures"][key] =
      Json{{"point", Json::array({point.x, point.y})}, {"sample", colours_json(sample)}};
  ports_.session.check_target();
  save_loop_settings();
  std::string line = "Captured: ";
  bool first = true;
  for (const auto& [name, entry] : state.loop_config.at("captures").items()) {
    if (!first) line += ", ";
    line += name;
    first = false;
  }
  ports_.variables.loop_hint.set(line + ". Start with Cash selected.");
  ports_.variables.hint.set("Relisting capture saved. No game input sent.");
}

}  // namespace varn::ui
