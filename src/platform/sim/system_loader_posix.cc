// Where there is no Win32, the program's libraries are those of the process-wide simulated
// desktop.
#include "platform/sim/world.h"
#include "platform/win32/bindings.h"

namespace varn::win32 {

Loader& system_loader() { return sim::default_world().loader(); }

}  // namespace varn::win32
