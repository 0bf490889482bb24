#include "update/release_files.h"

namespace varn {

std::string_view host_executable_signature() { return "MZ"; }

}  // namespace varn
