// The window's update jobs: the UpdateWindow the jobs drive, on the window's Tk variables, buttons,
// pages and collaborators, and the one UpdateJobs of the window, built together once every page
// exists and before run control (which asks the jobs whether runs may start).
//
//   updates = std::make_unique<WindowUpdates>(app);   // the service from app.core.services
//   RunControl control({..., .gate = updates->jobs, ...});
//   updates->jobs.begin_pump();   // the first pass, 200 ms later
//
// Every Tk failure of the window's side reaches the jobs as ui::TkError; the errors of the stop,
// the save and the close pass on as they are.
#pragma once

#include <memory>
#include <string_view>

#include "ui/ports/controls.h"
#include "ui/runctl/update_jobs.h"

namespace varn::ui {

class VarnApp;

class TkUpdateWindow final : public UpdateWindow {
 public:
  explicit TkUpdateWindow(VarnApp& app) : app_(app) {}

  void set_hint(std::string_view text) override;
  void set_update_hint(std::string_view text) override;
  // start_button, test_button, reopen_button, install_button, restart_button.
  void set_button(UpdateButton button, WidgetState state) override;
  // The click session's stop with `reason`.
  void stop_session(std::string_view reason) override;
  // Run control's stop.
  void stop() override;
  // The settings save.
  void save_settings() override;
  // VarnApp::close.
  void close() override;
  void show_updates_page() override;    // navigate(Page::kUpdates)
  void reveal_update_panel() override;  // reveal_details(update_panel)
  void pulse() override;                // the health monitor's pulse

 private:
  VarnApp& app_;
};

struct WindowUpdates {
  // The service is the one the window's services make (shared with the jobs' workers). The jobs
  // work on the window's state with its clock, its version and its platform target, on the
  // window's scheduler.
  explicit WindowUpdates(VarnApp& app);

  TkUpdateWindow window;
  UpdateJobs jobs;
};

}  // namespace varn::ui
