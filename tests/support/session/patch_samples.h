// The patch samples the session tests show on the game screen and calibrate their dialogs with.
//
//   screen.show_patch(kNameHeader, dialog_sample());
//   EXPECT_EQ(desktop.patch(elsewhere), blank_sample());
#pragma once

#include "desktop/desktop_api.h"

namespace varn::testing {

// A distinctive 48-colour sample (a bright feature on a dark background) and a second one that
// patch_match tells apart from it.
inline PatchSample dialog_sample() {
  PatchSample sample(48, Rgb{40, 60, 120});
  for (int i = 12; i < 24; ++i) sample[i] = Rgb{240, 240, 240};
  return sample;
}

inline PatchSample other_sample() {
  PatchSample sample(48, Rgb{200, 120, 30});
  for (int i = 0; i < 12; ++i) sample[i] = Rgb{0, 0, 0};
  return sample;
}

// What a patch reads where the game screen shows nothing (GameScreen::kBlank).
inline PatchSample blank_sample() { return PatchSample(48, Rgb{20, 30, 40}); }

}  // namespace varn::testing
