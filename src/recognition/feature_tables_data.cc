// Placeholder until the packer writes the recorded tables.
#include "recognition/feature_tables.h"

namespace varn {

const FeatureTableTexts& shipped_feature_table_texts() {
  static const FeatureTableTexts texts{};
  return texts;
}

}  // namespace varn
