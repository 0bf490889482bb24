// Whether the game still shows what the player captured: comparison of patch samples.
//
//   bool shown = patch_match(saved_sample, live_sample);   // saved sample first, always
//   if (!distinctive_patch(sample)) refuse();              // a plain background
//
// A sample is any sequence of colours (the desktop's patch samples hold 48). Both functions are
// pure and take spans, so a fixed array, a vector or colours read back from a settings file are
// compared alike.
#pragma once

#include <span>

#include "core/geometry.h"

namespace varn {

// True when `live` shows the same picture as `saved` within the tolerances: at least 94 % of all
// positions within 18 of each channel, and at least 90 % of the positions where `saved` differs
// from its own background by more than 45. Only `saved` decides the background and those feature
// positions, so swapping the arguments can change the answer. False for samples of different
// lengths and for empty samples. Allocates nothing: the dialog watch calls it on every step.
bool patch_match(std::span<const Rgb> saved, std::span<const Rgb> live);

// True when the sample holds at least 6 colours more than 45 away from its background. False for
// an empty sample.
bool distinctive_patch(std::span<const Rgb> sample);

// The most frequent colour of a non-empty sample, counting exact equality. Among colours that
// share the highest count the one that occurs first wins, so a saved sample always keeps the same
// background.
Rgb patch_background(std::span<const Rgb> sample);

// The largest of the three channel differences.
int colour_distance(Rgb a, Rgb b);

}  // namespace varn
