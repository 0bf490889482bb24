// The built program as a whole process, and the X display it opens its window on, for the
// start-up's whole-process tests and benchmarks.
//
//   XWatch x;                                           // watches every window mapped from now
//   ProgramProcess program({"--render-check"}, {{"TMPDIR", tmp}});
//   int status = program.wait();                        // exit status; output() and errors()
//   x.mapped_since_start();                             // windows mapped meanwhile
//
//   ProgramProcess window({});
//   std::optional<unsigned long> top = x.wait_for_mapped("Varnlo", 10.0);
//   x.send_delete_window(*top);                         // the window manager's close
//
// Processes are started with posix_spawn from an argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/tk/pixels.h"

typedef struct _XDisplay Display;

namespace varn::test {

// The program of this build folder: "varnlo" beside the folder of the running test or benchmark.
std::filesystem::path built_program();

class ProgramProcess {
 public:
  // Starts `program` (built_program() when empty) with `args` after the program path, this
  // process's environment with `set` applied (an empty value unsets the variable), in `cwd` when
  // not empty.
  explicit ProgramProcess(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& set = {},
                          const std::filesystem::path& cwd = {},
                          const std::filesystem::path& program = {});
  ~ProgramProcess();  // kills a process still running
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Reads its output to the end and waits for it: the exit status, or 128 + the signal.
  int wait();
  // The same, giving up after `seconds` with nullopt (the process runs on; the destructor kills
  // it), so a process that never ends fails a test instead of holding it up.
  std::optional<int> wait_for(double seconds);
  const std::string& output() const { return out_; }
  const std::string& errors() const { return err_; }
  pid_t pid() const { return pid_; }

 private:
  std::optional<int> wait_until(std::optional<std::chrono::steady_clock::time_point> deadline);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  std::optional<int> status_;
};

// The built program (or `original`) hard-linked into a new folder of the build folder, so the
// settings it keeps beside itself go there; the folder goes with the object.
class LinkedProgram {
 public:
  explicit LinkedProgram(const std::filesystem::path& original = built_program());
  ~LinkedProgram();
  LinkedProgram(const LinkedProgram&) = delete;
  LinkedProgram& operator=(const LinkedProgram&) = delete;
  const std::filesystem::path& program() const { return program_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path program_;
};

// A client of the X display in DISPLAY that sees every top-level window mapped after it was made.
class XWatch {
 public:
  XWatch();  // std::runtime_error without a display
  ~XWatch();
  XWatch(const XWatch&) = delete;
  XWatch& operator=(const XWatch&) = delete;

  // The first window mapped since construction whose title begins with `title_prefix`, waiting
  // up to `seconds`; nullopt when none appeared.
  std::optional<unsigned long> wait_for_mapped(const std::string& title_prefix, double seconds);
  // How many top-level windows were mapped since construction (events read so far and pending).
  int mapped_since_start();
  // Sends WM_DELETE_WINDOW, as a window manager's close button does.
  void send_delete_window(unsigned long window);
  // The window's pixels.
  tk::RgbaImage capture(unsigned long window);

 private:
  void drain();

  Display* display_ = nullptr;
  std::vector<unsigned long> mapped_;
  std::size_t taken_ = 0;
};

}  // namespace varn::test
