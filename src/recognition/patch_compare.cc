#include "recognition/patch_compare.h"

#include <algorithm>
#include <cstdlib>

namespace varn {
namespace {

constexpr int kMatchTolerance = 18;
constexpr int kFeatureThreshold = 45;
constexpr double kOverallRatio = 0.94;
constexpr double kFeatureRatio = 0.9;
constexpr int kDistinctiveMinimum = 6;

}  // namespace

int colour_distance(Rgb a, Rgb b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Rgb patch_background(std::span<const Rgb> sample) {
  // Samples are small (48 colours), so counting by pairs is cheaper than any map. Scanning
  // positions in order and replacing only on a strictly higher count makes the first-occurring
  // colour win a tie.
  Rgb best{};
  std::ptrdiff_t best_count = 0;
  for (std::size_t i = 0; i < sample.size(); ++i) {
    const auto count = std::count(sample.begin(), sample.end(), sample[i]);
    if (count > best_count) {
      best = sample[i];
      best_count = count;
    }
  }
  return best;
}

bool patch_match(std::span<const Rgb> saved, std::span<const Rgb> live) {
  if (saved.size() != live.size() || saved.empty()) return false;
  // The background and the feature positions depend on the saved sample alone, so one pass over
  // both samples counts everything, with no per-position storage: the session's dialog watch calls
  // this on every step, and it allocates nothing.
  const Rgb background = patch_background(saved);
  const std::size_t n = saved.size();
  std::size_t matched = 0;
  std::size_t features = 0;
  std::size_t features_matched = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool match = colour_distance(saved[i], live[i]) <= kMatchTolerance;
    matched += match;
    if (colour_distance(saved[i], background) > kFeatureThreshold) {
      ++features;
      features_matched += match;
    }
  }
  if (static_cast<double>(matched) / static_cast<double>(n) < kOverallRatio) return false;
  if (features == 0) return true;
  return static_cast<double>(features_matched) / static_cast<double>(features) >= kFeatureRatio;
}

bool distinctive_patch(std::span<const Rgb> sample) {
  if (sample.empty()) return false;
  const Rgb background = patch_background(sample);
  const auto off = std::count_if(sample.begin(), sample.end(), [&](Rgb c) {
    return colour_distance(c, background) > kFeatureThreshold;
  });
  return off >= kDistinctiveMinimum;
}

}  // namespace varn
