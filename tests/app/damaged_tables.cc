// Linked into varnlo_damaged_tables in place of the shipped table texts: the program's own main
// with a dialog table whose Base64 is broken. The linker takes this definition and never pulls
// the shipped one from the recognition library.
#include "recognition/feature_tables.h"

namespace varn {

const FeatureTableTexts& shipped_feature_table_texts() {
  static const FeatureTableTexts texts{"not*base64", "", "", "", "", ""};
  return texts;
}

}  // namespace varn
