#include "automations/relist_readback.h"

#include <string>
#include <string_view>

#include "automations/sale_mask.h"
#include "desktop/patch_grid.h"
#include "recognition/patch_compare.h"

namespace varn {

namespace {

// The reference mask `key` of the settings' TO SELL reference; empty when there is none, which
// sale_mask_matches never accepts.
std::string_view reference_mask(const Json& config, const char* key) {
  const auto reference = config.find("sale_reference");
  if (reference == config.end() || !reference->is_object()) return {};
  const auto mask = reference->find(key);
  if (mask == reference->end() || !mask->is_string()) return {};
  return mask->get_ref<const std::string&>();
}

}  // namespace

bool sale_readback_matches(const Json& config, const ScreenFrame& frame, const SalePoints& points,
                           double scale) {
  if (!config.is_object()) return false;
  if (!sale_mask_matches(reference_mask(config, "quantity_mask"),
                         sale_field_mask(frame, points.quantity, scale))) {
    return false;
  }
  return sale_mask_matches(reference_mask(config, "price_mask"),
                           sale_field_mask(frame, points.price, scale));
}

bool owner_controls_remain(std::span<const WatchSample> watch_samples, const ScreenFrame& frame) {
  for (const auto& [point, sample] : watch_samples) {
    if (patch_match(sample, patch_sample(frame, point))) return true;
  }
  return false;
}

}  // namespace varn
