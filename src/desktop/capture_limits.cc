#include "desktop/capture_limits.h"

#include "core/error.h"

namespace varn {

void check_capture_size(int width, int height) {
  if (width < 1 || width > MAX_CAPTURE_WIDTH || height < 1 || height > MAX_CAPTURE_HEIGHT) {
    throw ValueError(UNSUPPORTED_REGION);
  }
}

}  // namespace varn
