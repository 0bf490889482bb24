// The entry sequence after the program's tables have loaded: one of the import check, the hidden
// render check and the normal start, chosen by the switches (app/switches.h). It returns the
// process's exit status; an error it does not handle itself propagates to main, which reports it
// on standard error and ends with status 1.
//
// Two builds of it: entry_window.cc, the whole program with its window, and entry_lower.cc, the
// builds without the window layers (for now the Windows cross build), which offer the import
// check only.
#pragma once

namespace varn::app {

int run_entry(int argc, char** argv);

}  // namespace varn::app
