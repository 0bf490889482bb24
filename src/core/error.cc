#include "core/error.h"

#include <cerrno>

namespace varn {

void throw_os_error(int errnum, const std::string& message) {
  std::error_code code(errnum, std::generic_category());
  if (errnum == EACCES || errnum == EPERM) throw PermissionError(message, code);
  throw OsError(message, code);
}

}  // namespace varn
