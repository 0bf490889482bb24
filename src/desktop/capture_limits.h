// Size limits shared by every capture path, so a one-shot region, a window frame and a closure
// capture refuse the same sizes with the same sentence.
//
//   check_capture_size(width, height);  // ValueError "Unsupported capture region."
#pragma once

namespace varn {

inline constexpr int MAX_CAPTURE_WIDTH = 4096;
inline constexpr int MAX_CAPTURE_HEIGHT = 2304;
// The smallest window (either side) that dialog detection captures as a frame.
inline constexpr int MIN_WINDOW_SIZE = 100;

inline constexpr const char* UNSUPPORTED_REGION = "Unsupported capture region.";

// ValueError UNSUPPORTED_REGION unless 1 ≤ width ≤ 4096 and 1 ≤ height ≤ 2304.
void check_capture_size(int width, int height);

}  // namespace varn
