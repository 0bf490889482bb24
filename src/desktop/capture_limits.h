// Size limits and refusal sentences shared by every capture path, so a one-shot region, a window
// frame and a closure capture refuse the same sizes and the same system failures with the same
// sentence.
//
//   check_capture_size(width, height);  // ValueError "Unsupported capture region."
//   if (!screen) throw OsError(kScreenUnavailable);
#pragma once

namespace varn {

inline constexpr int kMaxCaptureWidth = 4096;
inline constexpr int kMaxCaptureHeight = 2304;
// The smallest window (either side) that dialog detection captures as a frame.
inline constexpr int kMinWindowSize = 100;

inline constexpr const char* kUnsupportedRegion = "Unsupported capture region.";
// GetDC of the screen gave no device context.
inline constexpr const char* kScreenUnavailable = "Cannot capture the visible game window.";
// A memory device context (or a one-shot capture's bitmap) could not be made.
inline constexpr const char* kCaptureUnallocated = "Cannot allocate a game capture.";
// BitBlt from the screen failed.
inline constexpr const char* kScreenUnreadable = "Cannot read the visible game screen.";

// ValueError kUnsupportedRegion unless 1 ≤ width ≤ 4096 and 1 ≤ height ≤ 2304.
void check_capture_size(int width, int height);

}  // namespace varn
