// The entry of the whole program: the start-up over this program's own environment.
#include "app/entry.h"
#include "app/startup.h"

namespace varn::app {

int run_entry(int argc, char** argv) {
  StartupEnv env = StartupEnv::program();
  return run_startup(argc, argv, env);
}

}  // namespace varn::app
