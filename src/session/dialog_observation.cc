#include "session/dialog_observation.h"

#include "core/error.h"
#include "recognition/patch_compare.h"

namespace varn {

bool dialog_visible(DesktopApi& desktop, const Target& target, const std::optional<Point>& header,
                    const PatchSample& saved, const DialogObservation* observation,
                    const char* incomplete) {
  if (desktop.foreground() != target.identity()) return false;
  if (desktop.rect(target.identity().handle) != target.rect()) return false;
  if (!header) throw ValueError(incomplete);
  // An observation that does not cover this header point (another handler's capture) is no
  // answer; the handler looks for itself.
  const PatchSample* seen = observation ? observation->find(*header) : nullptr;
  if (seen) return patch_match(saved, *seen);
  return patch_match(saved, desktop.patch(*header));
}

}  // namespace varn
