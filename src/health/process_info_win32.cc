#include "health/process_info.h"

#ifndef NOMINMAX  // libstdc++ for mingw-w64 defines it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varn {

std::int64_t current_process_id() { return static_cast<std::int64_t>(::GetCurrentProcessId()); }

}  // namespace varn
