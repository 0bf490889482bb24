// The entry sequence after the program's tables have loaded: one of the import check, the hidden
// render check and the normal start, chosen by the switches (app/switches.h). It returns the
// process's exit status; an error it does not handle itself propagates to main, which reports it
// on standard error and ends with status 1. Every end, that one among them, passes end_process.
//
//   int status = run_entry(argc, argv);   // or 1 after an error's report
//   return end_process(status);           // returns `status`, or leaves with _Exit(status)
//
// Two builds of it: entry_window.cc, the whole program with its window, and entry_lower.cc, the
// builds without the window layers (for now the Windows cross build), which offer the import
// check only. end_process lives apart from run_entry (startup.cc, entry_lower.cc), so a test
// program may link the program's own main with an entry of its own.
#pragma once

namespace varn::app {

int run_entry(int argc, char** argv);

// The one exit rule of the process, for every status it ends with. It ends the program's threads
// (health/process_info.h): joined threads are waited for; while an abandoned one (an update check
// or a diagnostics post on the network) still runs, the streams are flushed and the process
// leaves at once with _Exit(status), so that no exit-time destructor (the transfer and TLS
// libraries' among them) runs under it. Otherwise it returns `status`, for main to return. A
// build without the window layers starts no thread and returns `status`.
int end_process(int status);

}  // namespace varn::app
