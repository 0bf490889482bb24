// The entry of the whole program: the start-up over this program's own environment.
#include "app/entry.h"
#include "app/startup.h"

#include <string>
#include <vector>

namespace varn::app {

int run_entry(int argc, char** argv) {
  StartupEnv env =
      StartupEnv::program(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  return run_startup(argc, argv, env);
}

}  // namespace varn::app
