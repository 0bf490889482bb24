// Varnlo's entry: the command-line switches and the start-up sequence.
#include <cstdio>
#include <exception>
#include <string_view>

#include "recognition/feature_tables.h"
#include "varnlo/build_info.h"

namespace {

// A switch counts only as a whole argument, equal character for character, anywhere in the list
// (the program path included).
bool has_switch(int argc, char** argv, std::string_view name) {
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == name) return true;
  }
  return false;
}

int run(int argc, char** argv) {
  if (has_switch(argc, argv, "--check")) {
    std::printf("Varnlo import check passed. %s %s\n", varn::build::VERSION, varn::build::TARGET);
    return 0;
  }
  std::fprintf(stderr, "Varnlo's window is not available in this build; run with --check.\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // The recognition tables are decoded before anything else, so a damaged table ends the program
    // with its decoding error before any switch runs or any window exists.
    varn::load_feature_tables();
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
