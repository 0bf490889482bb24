// Where the program's text output goes. Varnlo runs as a windowed program: on Windows it has no
// console of its own, so when it was started from one it attaches to that console at start and
// the pass lines of the switches and any error report appear there. Started otherwise (from the
// desktop), nothing it prints is visible. Output the starter redirected (a pipe or a file) stays
// where it was sent.
//
//   // The first statement of main, before anything is printed:
//   varn::app::attach_parent_console();
#pragma once

namespace varn::app {

// Windows: attaches to the parent process's console and rebinds standard output and standard
// error to it, each only when the starter gave no handle for it. Elsewhere: nothing; the program
// already writes to whatever started it. Never fails: without a console the output is dropped.
void attach_parent_console();

}  // namespace varn::app
