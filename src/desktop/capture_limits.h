// Size limits and refusal sentences shared by every capture path, so a one-shot region, a window
// frame and a closure capture refuse the same sizes and the same system failures with the same
// sentence.
//
//   check_capture_size(width, height);  // ValueError "Unsupported capture region."
//   if (!screen) throw OsError(SCREEN_UNAVAILABLE);
#pragma once

namespace varn {

inline constexpr int MAX_CAPTURE_WIDTH = 4096;
inline constexpr int MAX_CAPTURE_HEIGHT = 2304;
// The smallest window (either side) that dialog detection captures as a frame.
inline constexpr int MIN_WINDOW_SIZE = 100;

inline constexpr const char* UNSUPPORTED_REGION = "Unsupported capture region.";
// GetDC of the screen gave no device context.
inline constexpr const char* SCREEN_UNAVAILABLE = "Cannot capture the visible game window.";
// A memory device context (or a one-shot capture's bitmap) could not be made.
inline constexpr const char* CAPTURE_UNALLOCATED = "Cannot allocate a game capture.";
// BitBlt from the screen failed.
inline constexpr const char* SCREEN_UNREADABLE = "Cannot read the visible game screen.";

// ValueError UNSUPPORTED_REGION unless 1 ≤ width ≤ 4096 and 1 ≤ height ≤ 2304.
void check_capture_size(int width, int height);

}  // namespace varn
