// The window's update jobs: the UpdateWindow the jobs drive, on the pages that serve it (the
// status card's line and run buttons, the Home page's test button, the Updates page's hint,
// buttons and panel) and on the collaborators it names, and the one UpdateJobs of the window,
// built together once every page exists and before run control (which asks the jobs whether runs
// may start).
//
//   WindowUpdates update_window({.shell = shell, .home = home, .updates = updates,
//                                .disclosures = disclosures, .session = *core.session,
//                                .health = *core.health, .stop = [&] { control->stop(); },
//                                .save_settings = save_settings, .close = close},
//                               timers, core.state, core.services);   // the services' service
//   RunGate& gate = update_window.jobs;   // run control's RunControlPorts::gate
//   update_window.jobs.begin_pump();      // the first pass, 200 ms later
//
// Every Tk failure of the window's side reaches the jobs as ui::TkError; the errors of the stop,
// the save and the close pass on as they are.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "health/monitor.h"
#include "session/click_session.h"
#include "ui/ports/controls.h"
#include "ui/runctl/update_jobs.h"
#include "ui/window/collaborators.h"
#include "ui/window/disclosures.h"
#include "ui/window/home_page.h"
#include "ui/window/shell.h"
#include "ui/window/updates_page.h"

namespace varn::ui {

// What the update jobs' window works on; every reference must outlive it. The three callables
// may be bound to objects made after the jobs (run control, the settings save, the close): they
// run only once the window is built.
struct UpdateWindowParts {
  Shell& shell;
  HomePage& home;
  UpdatesPage& updates;
  Disclosures& disclosures;
  ClickSession& session;
  HealthMonitor& health;
  std::function<void()> stop;           // run control's stop
  std::function<void()> save_settings;  // the settings save, now
  std::function<void()> close;          // the window's close
};

class TkUpdateWindow final : public UpdateWindow {
 public:
  explicit TkUpdateWindow(UpdateWindowParts parts) : parts_(std::move(parts)) {}

  void set_hint(std::string_view text) override;
  void set_update_hint(std::string_view text) override;
  // The shell's start and reopen buttons, the Home page's test button, the Updates page's install
  // and restart buttons.
  void set_button(UpdateButton button, WidgetState state) override;
  // The click session's stop with `reason`.
  void stop_session(std::string_view reason) override;
  void stop() override;
  void save_settings() override;
  void close() override;
  void show_updates_page() override;    // navigate(Page::kUpdates)
  void reveal_update_panel() override;  // reveal_details(update_panel)
  void pulse() override;                // the health monitor's pulse

 private:
  UpdateWindowParts parts_;
};

struct WindowUpdates {
  // The service is the one `services` make (shared with the jobs' workers). The jobs work on
  // `state` with the services' clock, version and platform target, on `scheduler`.
  WindowUpdates(UpdateWindowParts parts, Scheduler& scheduler, UpdateState& state,
                const AppServices& services);

  TkUpdateWindow window;
  UpdateJobs jobs;
};

}  // namespace varn::ui
