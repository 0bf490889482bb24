// How the text matchers read a frame. The defaults are the program's; the other settings exist
// so that tests and benchmarks can compare the fast readings with the plain ones they replace.
//
//   detect_shop_dialog(frame, kinds, tables, ScanOptions{.early_stop = false});
#pragma once

namespace varn {

struct ScanOptions {
  // Stop reading a candidate's points once its misses exceed what the ratio threshold allows.
  // A rejected candidate stays rejected and an accepted one reads every point, so results are
  // unchanged.
  bool early_stop = true;
  // match_owner_text: read the frame's bytes through per-factor offsets whenever every point of a
  // try lies inside the frame; otherwise (and always when false) read through ScreenFrame::pixel.
  bool byte_path = true;
};

// The largest number of misses among `n` points that still leaves (n - misses) / n at or above
// `threshold`, computed with the very division the matchers use, so an early stop at
// misses > budget rejects exactly the candidates the ratio test would.
int miss_budget(int n, double threshold);

}  // namespace varn
