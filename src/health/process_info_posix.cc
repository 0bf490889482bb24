#include <unistd.h>

#include "health/process_info.h"

namespace varn {

std::int64_t current_process_id() { return static_cast<std::int64_t>(::getpid()); }

}  // namespace varn
