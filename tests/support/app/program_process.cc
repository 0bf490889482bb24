#include "support/app/program_process.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace varn::test {

namespace {

int shift_of(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

std::filesystem::path built_program() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "varnlo";
}

ProgramProcess::ProgramProcess(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& set,
                               const std::filesystem::path& cwd,
                               const std::filesystem::path& program_path) {
  const std::string program = (program_path.empty() ? built_program() : program_path).string();
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_words;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (set.count(name) != 0) continue;
    // The leak checker's list of the suppressions it used would read as an error report.
    env_words.push_back(name == "LSAN_OPTIONS" ? entry + ":print_suppressions=0" : entry);
  }
  for (const auto& [name, value] : set) {
    if (!value.empty()) env_words.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& w : env_words) envp.push_back(w.data());
  envp.push_back(nullptr);

  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  out_fd_ = out[0];
  err_fd_ = err[0];
  if (rc != 0) throw std::runtime_error("posix_spawn " + program + ": " + std::strerror(rc));
}

ProgramProcess::~ProgramProcess() {
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

int ProgramProcess::wait() { return *wait_until(std::nullopt); }

std::optional<int> ProgramProcess::wait_for(double seconds) {
  return wait_until(std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds)));
}

std::optional<int> ProgramProcess::wait_until(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (status_) return status_;
  // Both pipes are read together, so a child that fills one never blocks on it. A pipe read to
  // its end reads as ended again on the next call.
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  std::string* sinks[2] = {&out_, &err_};
  int open = 2;
  while (open > 0) {
    int timeout_ms = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      timeout_ms = static_cast<int>(left.count());
    }
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0) break;
    for (int i = 0; i < 2 && ready > 0; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, std::size_t(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int raw = 0;
  ::waitpid(pid_, &raw, 0);
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status_;
}

LinkedProgram::LinkedProgram(const std::filesystem::path& original) {
  for (int n = 0;; ++n) {
    folder_ = original.parent_path() /
              ("app-test-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    if (std::filesystem::create_directory(folder_)) break;
  }
  program_ = folder_ / original.filename();
  std::filesystem::create_hard_link(original, program_);
}

LinkedProgram::~LinkedProgram() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

XWatch::XWatch() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) throw std::runtime_error("no X display");
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

XWatch::~XWatch() { XCloseDisplay(display_); }

void XWatch::drain() {
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display_)) {
      mapped_.push_back(event.xmap.window);
    }
  }
}

int XWatch::mapped_since_start() {
  drain();
  return int(mapped_.size());
}

std::optional<unsigned long> XWatch::wait_for_mapped(const std::string& title_prefix,
                                                     double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    drain();
    for (; taken_ < mapped_.size(); ++taken_) {
      char* name = nullptr;
      if (XFetchName(display_, mapped_[taken_], &name) != 0 && name != nullptr) {
        const bool match = std::string(name).rfind(title_prefix, 0) == 0;
        XFree(name);
        if (match) return mapped_[taken_++];
      }
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void XWatch::send_delete_window(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

tk::RgbaImage XWatch::capture(unsigned long window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    throw std::runtime_error("the window is gone");
  }
  XImage* image = XGetImage(display_, window, 0, 0, unsigned(attributes.width),
                            unsigned(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) throw std::runtime_error("XGetImage failed");
  struct Destroy {
    void operator()(XImage* i) const { XDestroyImage(i); }
  };
  const std::unique_ptr<XImage, Destroy> owned(image);
  tk::RgbaImage out(attributes.width, attributes.height);
  const int rs = shift_of(image->red_mask), gs = shift_of(image->green_mask),
            bs = shift_of(image->blue_mask);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out.set(x, y,
              tk::Rgba{std::uint8_t((p & image->red_mask) >> rs),
                       std::uint8_t((p & image->green_mask) >> gs),
                       std::uint8_t((p & image->blue_mask) >> bs), 255});
    }
  }
  return out;
}

}  // namespace varn::test
