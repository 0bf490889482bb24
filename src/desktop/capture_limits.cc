#include "desktop/capture_limits.h"

#include "core/error.h"

namespace varn {

void check_capture_size(int width, int height) {
  if (width < 1 || width > kMaxCaptureWidth || height < 1 || height > kMaxCaptureHeight) {
    throw ValueError(kUnsupportedRegion);
  }
}

}  // namespace varn
