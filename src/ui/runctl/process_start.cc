#include "ui/runctl/process_start.h"

#include "update/update_os.h"

namespace varn::ui {

long start_program_in(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
  return start_program(argv, folder);
}

}  // namespace varn::ui
