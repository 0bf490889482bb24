#include "recognition/patch_compare.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace varn {
namespace {

constexpr Rgb kGround{100, 100, 100};
constexpr Rgb kInk{200, 200, 200};

// 48 background colours with `features` ink colours at the first positions.
std::vector<Rgb> sample_with(int features) {
  std::vector<Rgb> s(48, kGround);
  for (int i = 0; i < features; ++i) s[i] = kInk;
  return s;
}

TEST(PatchMatch, LengthsAndEmptySamples) {
  const std::vector<Rgb> a = sample_with(8);
  EXPECT_TRUE(patch_match(a, a));
  EXPECT_FALSE(patch_match(std::vector<Rgb>{}, std::vector<Rgb>{}));
  EXPECT_FALSE(patch_match(a, std::vector<Rgb>(a.begin(), a.end() - 1)));
}

TEST(PatchMatch, ToleranceIs18PerChannel) {
  const std::vector<Rgb> a = sample_with(0);
  for (int channel = 0; channel < 3; ++channel) {
    for (const auto& [delta, matches] : {std::pair{18, true}, {19, false}, {-18, true}}) {
      std::vector<Rgb> b = a;
      // Three positions differ, more than the overall rule allows, unless within tolerance.
      for (int i = 0; i < 3; ++i) {
        int* c[] = {&b[i].r, &b[i].g, &b[i].b};
        *c[channel] += delta;
      }
      EXPECT_EQ(patch_match(a, b), matches) << channel << " " << delta;
    }
  }
}

TEST(PatchMatch, OverallAndFeatureRatios) {
  struct Case {
    int features;             // ink positions of the saved sample (the first ones)
    std::vector<int> differ;  // positions whose live colour is changed
    bool matches;
  };
  const Case cases[] = {
      {0, {40, 41}, true},                        // 46 of 48
      {0, {40, 41, 42}, false},                   // 45 of 48
      {8, {0}, false},                            // 47 of 48, but 7 of 8 features
      {8, {40}, true},          {12, {0}, true},  // 11 of 12 features
      {12, {0, 1}, false},                        // 10 of 12
      {20, {0, 1}, true},                         // 18 of 20 features: exactly 0.9
  };
  for (const Case& c : cases) {
    const std::vector<Rgb> a = sample_with(c.features);
    std::vector<Rgb> b = a;
    for (int i : c.differ) b[i] = {0, 0, 0};
    EXPECT_EQ(patch_match(a, b), c.matches) << c.features << " features";
  }
}

TEST(PatchMatch, FeatureThresholdIsMoreThan45) {
  // A colour 45 from the background is not a feature, so one differing position is tolerated.
  for (const auto& [ink, matches] : {std::pair{145, true}, {146, false}}) {
    std::vector<Rgb> a = sample_with(0);
    for (int i = 0; i < 8; ++i) a[i] = {ink, 100, 100};
    std::vector<Rgb> b = a;
    b[0] = {0, 0, 0};
    EXPECT_EQ(patch_match(a, b), matches) << ink;
  }
}

TEST(PatchMatch, OnlyTheSavedSampleDecidesBackgroundAndFeatures) {
  // A plain saved sample has no features, so two inked live positions pass the overall rule.
  std::vector<Rgb> plain = sample_with(0);
  std::vector<Rgb> inked = sample_with(8);
  for (int i = 2; i < 8; ++i) inked[i] = kGround;  // two ink positions
  EXPECT_TRUE(patch_match(plain, inked));          // 46 of 48, no features in the saved sample
  std::vector<Rgb> inked_more = sample_with(8);
  EXPECT_FALSE(patch_match(plain, inked_more));
  std::vector<Rgb> one_off = inked_more;
  one_off[0] = kGround;
  EXPECT_TRUE(patch_match(inked_more, inked_more));
  EXPECT_FALSE(patch_match(inked_more, one_off));  // a feature of the saved sample changed
  EXPECT_TRUE(patch_match(one_off, inked_more));   // swapped: 47 of 48, and 7 of 7 features
}

TEST(PatchMatch, ContainerOfTheColoursPlaysNoPart) {
  std::array<Rgb, 48> fixed{};
  const std::vector<Rgb> listed = sample_with(10);
  std::copy(listed.begin(), listed.end(), fixed.begin());
  EXPECT_TRUE(patch_match(fixed, listed));
  EXPECT_TRUE(patch_match(listed, fixed));
}

TEST(PatchBackground, TiesGoToTheFirstOccurringColour) {
  const std::vector<Rgb> s = {{1, 1, 1}, {2, 2, 2}, {2, 2, 2}, {1, 1, 1}, {3, 3, 3}};
  EXPECT_EQ(patch_background(s), (Rgb{1, 1, 1}));
  const std::vector<Rgb> t = {{3, 3, 3}, {2, 2, 2}, {2, 2, 2}, {1, 1, 1}, {1, 1, 1}};
  EXPECT_EQ(patch_background(t), (Rgb{2, 2, 2}));
}

TEST(DistinctivePatch, NeedsSixOffBackgroundEntries) {
  EXPECT_TRUE(distinctive_patch(sample_with(6)));
  EXPECT_FALSE(distinctive_patch(sample_with(5)));
  EXPECT_FALSE(distinctive_patch(sample_with(0)));
  EXPECT_FALSE(distinctive_patch(std::vector<Rgb>{}));
  // Positions play no part, and each entry counts.
  std::vector<Rgb> spread = sample_with(0);
  for (int i : {3, 11, 19, 27, 35, 47}) spread[i] = kInk;
  EXPECT_TRUE(distinctive_patch(spread));
}

}  // namespace
}  // namespace varn
