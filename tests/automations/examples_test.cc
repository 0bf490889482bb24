// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "automations/close_reopen.h"
#include "automations/loop_settings.h"
#include "automations/relist_loop.h"
#include "automations/relist_readback.h"
#include "automations/sale_dialog.h"
#include "automations/sale_mask.h"
#include "core/clock.h"
#include "core/error.h"
#include "core/geometry.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "desktop/screen_frame.h"
#include "session/auto_name.h"
#include "session/auto_retry.h"
#include "session/click_session.h"
#include "settings/hotkeys.h"
#include "settings/target.h"

namespace varn {
namespace {
// clang-format off
[[maybe_unused]] void close_reopen_example(DesktopApi& desktop, const Target& target, Point button,
                                           Point sold, const Hotkey& stop, bool confirm_enter,
                                           ClickSession& session) {
  // example: automations/close_reopen.h
  auto worker = std::make_unique<CloseReopen>(desktop, target, StorePoints{button, sold},
                                              stop.keys, monotonic_clock(), confirm_enter);
  session.reopen = std::move(worker);   // the session calls tick() on every poll
  // end example
}

[[maybe_unused]] void loop_settings_example(const std::filesystem::path& folder,
                                            const Target& target) {
  // example: automations/loop_settings.h
  Json config = read_loop_settings(folder / kLoopSettingsFile);  // never throws
  config["quantity"] = "5";
  validate_loop_settings(config);                                // normal mode: a save
  validate_loop_settings(config, true, target.rect());           // complete: a loop start
  write_loop_settings(folder / kLoopSettingsFile, config);
  // end example
}

[[maybe_unused]] void relist_loop_example(ClickSession& session, const Target& target,
                                          const Json& rate, const Json& seconds,
                                          std::unique_ptr<AutoName>& name,
                                          std::unique_ptr<AutoRetry>& retry,
                                          const Json& loop_config) {
  // example: automations/relist_loop.h
  session.start(target, rate, seconds);
  session.auto_name = std::move(name);  session.auto_retry = std::move(retry);
  session.loop = std::make_unique<RelistLoop>(session, loop_config);  // ValueError: refusal
  session.tick();  // the session steps the worker while its stage is not kCapture
  // end example
}

[[maybe_unused]] void relist_readback_example(const ScreenFrame& frame, const Json& config,
                                              const std::vector<WatchSample>& watch_samples) {
  // example: automations/relist_readback.h
  const SalePoints points = detect_sale_dialog(frame);
  const double scale = (points.price.y - points.quantity.y) / 28.0;
  if (!sale_readback_matches(config, frame, points, scale)) {
    throw ValueError(relist_text::kReadback);
  }
  if (owner_controls_remain(watch_samples, frame)) {
    throw ValueError(relist_text::kControlsRemain);
  }
  // end example
}

[[maybe_unused]] void sale_dialog_example(DesktopApi& desktop, const Target& target,
                                          const ScreenFrame& frame) {
  // example: automations/sale_dialog.h
  SalePoints sale = detect_sale_dialog(desktop.frame(target.identity()));
  double scale = (sale.price.y - sale.quantity.y) / 28.0;
  std::string mask = sale_field_mask(frame, sale.quantity, scale);
  // end example
}

[[maybe_unused]] void sale_mask_example(const SalePoints& sale, const ScreenFrame& frame,
                                        const Json& reference) {
  // example: automations/sale_mask.h
  const double scale = (sale.price.y - sale.quantity.y) / 28.0;
  std::string live = sale_field_mask(frame, sale.quantity, scale);
  const std::string expected = reference.at("quantity_mask").get<std::string>();
  if (!sale_mask_matches(expected, live)) throw ValueError(relist_text::kReadback);
  // end example
}
// clang-format on
}  // namespace
}  // namespace varn
