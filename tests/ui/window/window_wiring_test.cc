// The program's operations in the real window, on the simulated game under a real Tk: the Keys
// page's recording, apply and saves, the shortcut poll's pickup start, the Pacing page's save, the
// close, and the health monitor's hooks with the setup flows' application-error hook. The rules of
// each operation are run control's and the setup flows' own tests; these check the wiring.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"
#include "support/fake_clock.h"
#include "support/session/sim_game.h"
#include "support/temp_dir.h"
#include "support/ui/tk/screenshot.h"
#include "support/ui/tk/tk_test.h"
#include "ui/setup/setup_flows.h"
#include "ui/window/pages.h"
#include "ui/window/settings_operations.h"
#include "ui/window/varn_app.h"

namespace varn::ui {
namespace {

using tk::Widget;
using Lines = std::vector<std::string>;

constexpr int kCtrl = 17;
constexpr int kAlt = 18;
constexpr int kZ = 'Z';

// What the fake reporter saw, shared with the test: "submit <event> <code>" and "close".
struct ReporterLog {
  Lines lines;
  std::function<std::string()> at_close;  // appended to "close"
};

class FakeReporter final : public DiagnosticsReporterPort {
 public:
  explicit FakeReporter(std::shared_ptr<ReporterLog> log) : log_(std::move(log)) {}
  bool submit_for(const Json& event) noexcept override {
    const auto text = [&](const char* key) {
      const auto it = event.find(key);
      return it != event.end() && it->is_string() ? it->get<std::string>() : std::string("-");
    };
    log_->lines.push_back("submit " + text("event") + " " + text("code"));
    return true;
  }
  QueueStats queue_stats() const noexcept override { return {}; }
  void close() override {
    log_->lines.push_back("close" + (log_->at_close ? " " + log_->at_close() : std::string()));
  }

 private:
  std::shared_ptr<ReporterLog> log_;
};

class WindowWiringTest : public test::TkTest {
 protected:
  WindowWiringTest() {
    // The handler the window's chain ends in: every failure that went through the hooks.
    tk.replace_error_handler([this](const tk::CallbackFailure& failure) {
      chain.push_back(failure.origin + ": " + failure.message);
      if (on_chain) on_chain();
    });
    AppServices services = AppServices::defaults();
    services.clock = clock.as_clock();
    services.make_diagnostics = [log = log](const std::string& id) {
      log->lines.push_back("made for " + id);
      return std::make_unique<FakeReporter>(log);
    };
    app = std::make_unique<VarnApp>(tk, &desktop, dir.path() / "Varnlo Settings.json",
                                    std::move(services));
    log->lines.clear();
    world.clear_input_log();
  }

  std::string text(const Widget& w) { return w.cget("-text").text(); }
  // The buttons under `top` whose text is `shown`, in creation order.
  std::vector<Widget> buttons(const Widget& top, const std::string& shown) {
    std::vector<Widget> found;
    for (const std::string& child : tk.call({"winfo", "children", top}).texts()) {
      const Widget c(tk, child);
      if (tk.call({"winfo", "class", c}).text() == "TButton" && text(c) == shown) {
        found.push_back(c);
      }
      for (const Widget& below : buttons(c, shown)) found.push_back(below);
    }
    return found;
  }
  void press_button(const std::string& page, const std::string& shown, std::size_t nth = 0) {
    const std::vector<Widget> found = buttons(app->shell.page(page), shown);
    ASSERT_LT(nth, found.size()) << shown;
    found[nth].call({"invoke"});
    tk.update();
  }
  // What the window manager's close button runs.
  void request_close() {
    const tk::Obj command = tk.call({"wm", "protocol", app->root, "WM_DELETE_WINDOW"});
    tk.call({"uplevel", "#0", command});
  }
  bool root_exists() { return tk.call({"info", "commands", "."}).text() == "."; }
  std::filesystem::path file(const char* name) const { return dir.path() / name; }
  Json read(const char* name) const { return read_json_file(file(name), 1 << 16).value(); }
  // One setting of a file that keeps its settings under "settings".
  Json setting(const char* name, const char* key) const {
    return read(name).at("settings").at(key);
  }
  std::vector<Json> journal() const { return app->core.journal->recent(); }
  std::string last_stop_reason() const {
    const std::vector<Json> records = journal();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      if (it->at("event") == "stop") return it->at("reason").get<std::string>();
    }
    return "(no stop)";
  }
  // A pickup run on the game in front, started as the poll loop's shortcut starts it.
  void start_pickup_now() {
    app->settings_ops->starts.start_pickup();
    ASSERT_TRUE(app->core.session->active) << app->shell.hint.get();
  }
  // Until the poll loop has stepped the session with its first press held (the fake clock stands
  // still, so the 30 ms hold never ends by itself).
  void until_z_held() {
    ASSERT_TRUE(pump_until([&] { return world.key_down(kZ); }));
  }
  // The page at its top, or at its end (where the Pacing page's status lines are).
  void shoot(const char* page, const std::string& name, double at) {
    tk.call({"wm", "geometry", app->root, "980x1040"});
    test::show(tk, app->root);
    app->navigate(page);
    pump_for(100);
    app->shell.page_canvases[page_index(kNotebookOrder, *page_named(page))].call(
        {"yview", "moveto", at});
    pump_for(50);
    test::write_png(test::screenshot(tk, app->root), name);
  }

  sim::World world;
  varn::testing::FakeClock clock;
  varn::testing::SimGame game{world, clock};
  ExitHooks exit_hooks;
  Desktop desktop{world.loader(), exit_hooks};
  varn::testing::TempDir dir;
  std::shared_ptr<ReporterLog> log = std::make_shared<ReporterLog>();
  Lines chain;
  std::function<void()> on_chain;
  std::unique_ptr<VarnApp> app;
};

// --- The Keys page ------------------------------------------------------------------------------

TEST_F(WindowWiringTest, RecordButtonsOpenOneRecordingThatFillsOnlyItsRow) {
  tk.call({"wm", "withdraw", app->root});  // nothing may lie over the recording window
  const auto recording = [&] { return app->settings_ops->recorder.window(); };
  const auto open = [&](std::size_t row) {
    press_button("Shortcuts", "Record", row);
    EXPECT_TRUE(recording().has_value());
    const Widget window = *recording();
    test::show(tk, window);
    test::move_pointer(tk, window, 20, 20);
    tk.update();
    return window;
  };
  const auto key = [&](const Widget& window, const char* keysym) {
    tk.call({"event", "generate", window, "<KeyPress>", "-keysym", keysym});
    tk.update();
  };

  // The loop row's Record: Ctrl+Alt held and S pressed fill that row, and only that row.
  Widget window = open(3);
  EXPECT_TRUE(app->run_control->state.recording_shortcut);
  press_button("Shortcuts", "Record", 0);  // a second Record while one is open does nothing
  EXPECT_EQ(*recording(), window);
  world.set_key(kCtrl, true);
  world.set_key(kAlt, true);
  key(window, "s");
  world.set_key(kCtrl, false);
  world.set_key(kAlt, false);
  EXPECT_FALSE(window.exists());
  EXPECT_EQ(app->shortcuts.loop_shortcut.get(), "Ctrl+Alt+S");
  EXPECT_EQ(app->shortcuts.shortcut_vars[0].get(), "Ctrl+Alt+S");  // unchanged: still its own
  EXPECT_FALSE(app->run_control->state.recording_shortcut);
  EXPECT_FALSE(std::filesystem::exists(file("Varnlo Settings.json")));  // nothing saved

  // Esc and the close button leave the chat row as it was.
  window = open(4);
  key(window, "Escape");
  EXPECT_FALSE(window.exists());
  window = open(4);
  tk.call({"uplevel", "#0", tk.call({"wm", "protocol", window, "WM_DELETE_WINDOW"})});
  tk.update();
  EXPECT_FALSE(window.exists());
  EXPECT_EQ(app->shortcuts.chat_shortcut.get(), "");
  EXPECT_FALSE(app->run_control->state.recording_shortcut);
}

TEST_F(WindowWiringTest, ApplyPutsThePageInForceOrChangesNothing) {
  const std::string summary = app->shortcuts.active_hotkeys.get();
  // A refusal: the loop row takes the start/stop shortcut.
  app->shortcuts.loop_shortcut.set("Ctrl+Alt+S");
  press_button("Shortcuts", "Apply & save shortcuts");
  EXPECT_EQ(app->shell.hint.get().rfind("Shortcuts unchanged: ", 0), 0u) << app->shell.hint.get();
  EXPECT_EQ(app->shortcuts.active_hotkeys.get(), summary);
  EXPECT_FALSE(std::filesystem::exists(file("Varnlo Settings.json")));

  // Accepted: written, in force (the session's stop keys too), the rows rewritten canonically,
  // the summary and the loop button renewed.
  app->shortcuts.loop_shortcut.set("ctrl + alt + k");
  app->shortcuts.shortcut_vars[1].set("ctrl+shift+e");
  press_button("Shortcuts", "Apply & save shortcuts");
  EXPECT_EQ(app->shell.hint.get(), "Shortcuts saved. Release the keys, then focus the game.");
  EXPECT_EQ(app->shortcuts.loop_shortcut.get(), "Ctrl+Alt+K");
  EXPECT_EQ(app->shortcuts.shortcut_vars[1].get(), "Ctrl+Shift+E");
  EXPECT_EQ(app->core.session->stop_keys, (std::vector<int>{17, 16, 'E'}));
  EXPECT_EQ(app->run_control->state.shortcuts.loop.label, "Ctrl+Alt+K");
  EXPECT_EQ(app->shortcuts.active_hotkeys.get(),
            "Start / stop: Ctrl+Alt+S\nEmergency stop: Ctrl+Shift+E\nClose & reopen: Ctrl+Alt+R "
            "(game focused; no countdown)\nRelisting loop / stop: Ctrl+Alt+K (game focused; 5s "
            "countdown)");
  EXPECT_EQ(text(app->home.loop_start_button), "Start relisting loop (5s) · Ctrl+Alt+K");
  EXPECT_TRUE(std::filesystem::exists(file("Varnlo Settings.json")));

  // The pickup and chat saves write their files; a chat shortcut adds the fifth summary line.
  app->shortcuts.pickup_rate.set("7.5");
  press_button("Shortcuts", "Save pickup settings");
  EXPECT_EQ(read("Varnlo Pickup.json").at("rate"), 7.5);
  app->shortcuts.chat_shortcut.set("alt+c");
  app->shortcuts.chat_interval.set("6");
  press_button("Shortcuts", "Save chat settings");
  EXPECT_EQ(app->shell.hint.get(),
            "Chat settings saved. Close chat, focus the game, then press your toggle.");
  EXPECT_EQ(app->shortcuts.chat_interval.get(), "6.0");
  EXPECT_EQ(app->shortcuts.active_hotkeys.get().substr(
                app->shortcuts.active_hotkeys.get().rfind('\n') + 1),
            "Chat repeat / stop: Alt+C");
  shoot("Shortcuts", "window_shortcuts_saved", 0);
}

TEST_F(WindowWiringTest, ThePickupShortcutStartsPickupThroughThePollLoop) {
  pump_for(100);  // the poll loop sees every key up once
  world.set_key(kAlt, true);
  world.set_key('B', true);
  ASSERT_TRUE(pump_until([&] { return app->core.session->active; })) << app->shell.hint.get();
  EXPECT_TRUE(app->core.session->pickup_mode);
  EXPECT_EQ(journal().back().at("event"), "pickup_start");
  world.set_key(kAlt, false);
  world.set_key('B', false);
}

// --- Pacing and the debounced save --------------------------------------------------------------

TEST_F(WindowWiringTest, SavePacingSettingsWritesThePageOrSaysWhyNot) {
  app->pacing.break_vars.at("click_min").set("12.5");
  press_button("Pacing", "Save pacing settings");
  EXPECT_EQ(app->pacing.break_hint.get(),
            "Not saved: Use whole numbers for break counts/durations and numbers for speeds.");
  EXPECT_FALSE(std::filesystem::exists(file("Varnlo Breaks.json")));

  app->pacing.break_vars.at("click_min").set("4000");
  app->pacing.break_enabled.set(true);
  press_button("Pacing", "Save pacing settings");
  EXPECT_EQ(app->pacing.break_hint.get(),
            "Pacing settings saved. They will be used next time you press Start.");
  EXPECT_EQ(setting("Varnlo Breaks.json", "click_min"), 4000);
  EXPECT_EQ(setting("Varnlo Breaks.json", "enabled"), true);
  shoot("Pacing", "window_pacing_saved", 1);
}

TEST_F(WindowWiringTest, TwoWritesThreeHundredMillisecondsApartGiveOneSave) {
  const std::filesystem::path preferences = file("Varnlo Preferences.json");
  const std::filesystem::path installation = file("Varnlo Installation.txt");
  EXPECT_FALSE(std::filesystem::exists(installation));  // construction wrote nothing
  pump_for(100);  // the first layout and mapping are done before the timed part
  const auto first_write = std::chrono::steady_clock::now();
  app->home.rate.set("5");
  pump_for(300);
  app->name.store_name.set("Varn Shop");
  // Real timers: a loop that stalled past the 500 ms would rightly have saved already.
  ASSERT_LT(std::chrono::steady_clock::now() - first_write, std::chrono::milliseconds(450))
      << "the event loop stalled; the two writes were not 300 ms apart";
  EXPECT_EQ(app->settings_hint.get(), "Settings changed; saving...");
  pump_for(350);  // the first write's 500 ms are over: its save was replaced
  EXPECT_FALSE(std::filesystem::exists(preferences));
  ASSERT_TRUE(pump_until([&] { return std::filesystem::exists(preferences); }, 1000));
  EXPECT_EQ(setting("Varnlo Preferences.json", "rate"), "5");
  EXPECT_EQ(setting("Varnlo Preferences.json", "store_name"), "Varn Shop");
  EXPECT_EQ(app->settings_hint.get(), "Settings saved - restored after reopening or updating.");
  EXPECT_FALSE(app->settings_ops->saver.pending());
  // The three groups, and the first save stored the identifier the reporter was made with.
  EXPECT_TRUE(std::filesystem::exists(file("Varnlo Breaks.json")));
  EXPECT_TRUE(std::filesystem::exists(file("Varnlo Loop.json")));
  EXPECT_EQ(read_installation_id(installation), app->core.installation->value());

  // No second save follows.
  std::filesystem::remove(preferences);
  pump_for(700);
  EXPECT_FALSE(std::filesystem::exists(preferences));
}

// --- The close ----------------------------------------------------------------------------------

TEST_F(WindowWiringTest, CloseIsRefusedWhileAnUpdateInstallsWithNothingSaved) {
  app->home.rate.set("4");
  app->core.state.update_busy = true;
  request_close();
  EXPECT_EQ(app->shell.hint.get(), "Update in progress. Wait before closing.");
  EXPECT_TRUE(root_exists());
  EXPECT_TRUE(app->settings_ops->saver.pending());
  EXPECT_FALSE(std::filesystem::exists(file("Varnlo Preferences.json")));
  EXPECT_FALSE(app->core.health->state().closed.is_set());
  EXPECT_TRUE(log->lines.empty());
  EXPECT_EQ(app->core.health->hooks().size(), 3u);
}

TEST_F(WindowWiringTest, CloseRecordsAndQueuesTheStopBeforeTheReporterCloses) {
  start_pickup_now();
  until_z_held();
  app->home.rate.set("4");  // a pending save: the close saves at once
  log->at_close = [this] {
    return std::string("health ") + (app->core.health->state().closed.is_set() ? "closed" : "open");
  };
  request_close();

  EXPECT_FALSE(root_exists());
  EXPECT_EQ(app->timers.pending(), 0u);
  EXPECT_EQ(setting("Varnlo Preferences.json", "rate"), "4");
  EXPECT_EQ(last_stop_reason(), "App closed by user.");
  EXPECT_FALSE(world.key_down(kZ));
  // The stop's run event went out with its code before the monitor, then the reporter, closed.
  ASSERT_FALSE(log->lines.empty());
  EXPECT_EQ(log->lines.back(), "close health closed");
  EXPECT_NE(std::find(log->lines.begin(), log->lines.end(), "submit stop app_closed"),
            log->lines.end())
      << ::testing::PrintToString(log->lines);
  EXPECT_TRUE(app->core.health->hooks().empty() || app->core.health->state().closed.is_set());
  EXPECT_TRUE(chain.empty()) << chain.front();
}

TEST_F(WindowWiringTest, ClosingDuringACountdownCancelsIt) {
  app->home.capture_button.call({"invoke"});
  ASSERT_TRUE(app->flows->countdown_armed());
  request_close();
  EXPECT_FALSE(app->flows->countdown_armed());
  EXPECT_EQ(app->timers.pending(), 0u);
  EXPECT_FALSE(root_exists());
}

TEST_F(WindowWiringTest, ASaveThatThrowsUnexpectedlyStillEndsWithTheRootDestroyed) {
  // Relisting settings that are no record make the relisting group fail with a JSON library
  // error, which is none of the kinds a group reports.
  app->flows->state.loop_config = Json(5);
  request_close();
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].rfind("close: ", 0), 0u) << chain[0];
  EXPECT_FALSE(root_exists());
  EXPECT_EQ(app->timers.pending(), 0u);
  EXPECT_TRUE(app->core.health->state().closed.is_set());
  EXPECT_EQ(log->lines.back().rfind("close", 0), 0u);
}

// --- Health: the hooks and the application-error hook -------------------------------------------

TEST_F(WindowWiringTest, TheMonitorIsHookedAndStartedAtTheEndOfConstruction) {
  const HealthMonitor& health = *app->core.health;
  ASSERT_EQ(health.hooks().size(), 3u);
  EXPECT_EQ(health.hooks()[2].owner, "window root");
  // The watchdog runs: it steps once a second.
  const double first_tick = health.state().tick_at.load();
  EXPECT_TRUE(pump_until([&] { return health.state().tick_at.load() != first_tick; }, 2500));

  // The close puts the chain back: a failure afterwards reaches the first handler alone.
  request_close();
  EXPECT_TRUE(health.hooks().empty() || health.state().closed.is_set());
  const FailureClass recorded = health.state().failure.load();
  tk.report_failure("after close", std::make_exception_ptr(std::runtime_error("late")));
  EXPECT_EQ(chain.back(), "after close: late");
  EXPECT_EQ(health.state().failure.load(), recorded);
}

TEST_F(WindowWiringTest, AThrowingCallbackDuringACountdownStopsEverythingAndTellsWhy) {
  // A countdown armed, and a pickup run holding Z and the timer period under it (the starts
  // refuse during a countdown: the session's own start stands in).
  app->home.capture_button.call({"invoke"});
  ASSERT_TRUE(app->flows->countdown_armed());
  app->core.session->start_pickup(game.target(), Json(6.0));
  until_z_held();
  ASSERT_GT(world.timer_requests(1), 0);

  // The chain's last handler sees the monitor's record and the flows' stop already done.
  std::string seen_at_chain;
  on_chain = [&] {
    seen_at_chain =
        std::string(app->core.session->active ? "running" : "stopped") + ", " +
        (app->core.health->state().failure.load() == FailureClass::kNone ? "not recorded"
                                                                         : "recorded");
  };
  app->timers.after(0, [] { throw std::logic_error("boom"); });
  ASSERT_TRUE(pump_until([&] { return !chain.empty(); }));

  EXPECT_EQ(chain, (Lines{"timer: boom"}));
  EXPECT_EQ(seen_at_chain, "stopped, recorded");
  EXPECT_FALSE(app->flows->countdown_armed());
  EXPECT_EQ(app->shell.hint.get(), kApplicationErrorHint);
  EXPECT_FALSE(world.key_down(kZ));
  EXPECT_EQ(world.timer_requests(1), 0);
  EXPECT_EQ(last_stop_reason(), "Application error: stopped.");
}

TEST_F(WindowWiringTest, AFailingApplicationErrorHookStillPassesTheErrorOn) {
  // Every write of the status line fails in Tcl, so the flows' hook raises.
  tk.call({"trace", "add", "variable", app->shell.hint.name(), "write", "error"});
  app->timers.after(0, [] { throw std::runtime_error("boom"); });
  ASSERT_TRUE(pump_until([&] { return !chain.empty(); }));
  EXPECT_EQ(chain, (Lines{"timer: boom"}));
  EXPECT_NE(app->core.health->state().failure.load(), FailureClass::kNone);
  EXPECT_EQ(app->core.session->reason, kApplicationErrorReason);
  tk.call({"trace", "remove", "variable", app->shell.hint.name(), "write", "error"});
}

}  // namespace
}  // namespace varn::ui
