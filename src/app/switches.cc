#include "app/switches.h"

namespace varn::app {

bool has_switch(int argc, const char* const* argv, std::string_view name) {
  for (int i = 0; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i] == name) return true;
  }
  return false;
}

StartBranch choose_branch(int argc, const char* const* argv) {
  if (has_switch(argc, argv, kCheckSwitch)) return StartBranch::kCheck;
  if (has_switch(argc, argv, kRenderCheckSwitch)) return StartBranch::kRenderCheck;
  return StartBranch::kNormal;
}

std::string check_line(std::string_view version, std::string_view target) {
  std::string line = "Varnlo import check passed. ";
  line.append(version).append(" ").append(target).append("\n");
  return line;
}

}  // namespace varn::app
