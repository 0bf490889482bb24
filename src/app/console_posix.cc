#include "app/console.h"

namespace varn::app {

// A POSIX program inherits its starter's terminal or redirections: nothing to attach.
void attach_parent_console() {}

}  // namespace varn::app
