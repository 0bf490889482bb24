// Varnlo's entry. Nothing that can fail runs before main: the recognition tables are decoded
// here, first, so a damaged table ends the program with its decoding error before any switch
// runs or any window exists. An error that leaves the entry sequence ends the process with its
// report on standard error and status 1. Every end passes the one exit rule (app/entry.h).
#include <exception>
#include <iostream>

#include "app/console.h"
#include "app/entry.h"
#include "recognition/feature_tables.h"

int main(int argc, char** argv) {
  // First, so even a damaged table's report reaches the console the program was started from.
  varn::app::attach_parent_console();
  int status = 1;
  try {
    varn::load_feature_tables();
    status = varn::app::run_entry(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    status = 1;
  } catch (...) {
    std::cerr << "Varnlo stopped on an error of an unknown kind." << std::endl;
    status = 1;
  }
  // Also after an error: a thread that the window's first steps started may still be running.
  return varn::app::end_process(status);
}
