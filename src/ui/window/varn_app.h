// VarnApp, the main window: the construction of the whole window on the Tk layer and the frame
// every page lives in. Construction runs, in this order: the collaborators, settings reads and
// run state (AppCore) and the Tk variables seeded from them; the title, size and minimum size;
// the look (styles); the shell (header band with the emblem, status card with the three capture
// badges, the scrollable sidebar, the tab-less notebook with six scrollable pages, Ctrl+1..6); the
// contents of the Home, Store name, Retry popup and Shortcuts pages; the pickup re-check and the
// stored pacing read; the Pacing and Updates pages and the Home page's relisting panel; the footer
// with the run buttons (packed at the bottom); then the setup flows and run control, the settings
// traces, the accessibility pass, the first page, the first indicator drawing, the close handler,
// the three timers and the health monitor's hooks and start.
//
// The controls reach the operations of the setup flows and of run control that exist here
// directly; every other operation goes through `operations` (window_operations.h).
//
//   tk::Interp tk;
//   VarnApp app(tk);                                 // the real desktop, the program's settings
//   tk::Widget pacing = app.page("Pacing");          // the content frame a page fills
//   pacing.child("ttk::label", {{"-text", "Pacing settings"}});
//   app.navigate("Pacing");
//   tk.main_loop();
//
// Pages are canvases that scroll one padded content frame; a change of the frame's size re-wraps
// its texts to the page width (layout_page) and renews its scroll region. Everything runs on the
// thread that owns the interpreter.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "settings/break_config.h"
#include "ui/ports/scheduler.h"
#include "ui/runctl/run_control.h"
#include "ui/runctl/settings_saving.h"
#include "ui/runctl/update_jobs.h"
#include "ui/setup/setup_flows.h"
#include "ui/tk/interp.h"
#include "ui/tk/photo.h"
#include "ui/tk/timer.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"
#include "ui/window/app_core.h"
#include "ui/window/registry.h"
#include "ui/window/text_layout.h"
#include "ui/window/window_operations.h"

namespace varn::ui {

// The wrap length every themed label gets from the accessibility pass.
inline constexpr int kLabelWrapLength = 530;
inline constexpr const char* kSettingsHintText =
    "Settings restore after updates. Changes save automatically.";
// The timers construction arms, milliseconds (the debounced save's is kSettingsSaveDelayMs; the
// update pump's is run control's kUpdatePumpDelayMs).
inline constexpr int kFirstUpdateCheckDelayMs = 1500;
inline constexpr const char* kSetupHintText = "Capture the permit to get started.";
inline constexpr const char* kDialogHintText =
    "Not configured. Capture or auto-detect the store-name message.";
inline constexpr const char* kRetryHintText =
    "Not configured. Capture or auto-detect the failure message.";
inline constexpr const char* kBreakHintText =
    "Changes save automatically and apply at the next Start.";
inline constexpr const char* kBreakProgressText = "Not running.";
inline constexpr const char* kUpdateHintText = "Checks automatically. Settings stay saved.";
inline constexpr const char* kLoopStartPrefix = "Start relisting loop (5s) · ";
inline constexpr const char* kDiagnosticsNote =
    "Technical diagnostics are sent automatically. Admin can see setup, timing, process/system "
    "memory, resource counts, UI wait times and sanitized code locations for 30 days. A small "
    "local marker can report an unclean exit after relaunch; it does not prove a crash. No "
    "passwords, chat text, screenshots, full file paths or raw exception messages are sent.";
inline constexpr const char* kFooterNote =
    "Close & reopen releases the varn; it does not restore item listings or prices.";

class VarnApp;
struct WindowPorts;
struct SettingsOperations;
struct WindowUpdates;
// Makes the window's operations once the window's fields exist (during construction, before
// anything calls one); empty: ProgramOperations.
using OperationsFactory = std::function<std::unique_ptr<WindowOperations>(VarnApp&)>;

class VarnApp {
 public:
  // `desktop` (not null) replaces the real desktop and must outlive the window; `settings_path`
  // decides where every settings file lies. Errors of the collaborators and of Tk pass on.
  explicit VarnApp(tk::Interp& tk, DesktopApi* desktop = nullptr,
                   const std::optional<std::filesystem::path>& settings_path = std::nullopt,
                   AppServices services = AppServices::defaults(),
                   OperationsFactory make_operations = {});
  VarnApp(const VarnApp&) = delete;
  VarnApp& operator=(const VarnApp&) = delete;
  ~VarnApp();  // in varn_app.cc, where WindowPorts is complete

  // --- Navigation and disclosures ---

  // Shows the page titled `title` and marks its sidebar button; kBreak, so a key binding that
  // returns it ends Tk's handling of the key. std::out_of_range for a text that is no page title,
  // before anything changes.
  tk::EventFlow navigate(std::string_view title);

  // A collapsible section at the end of `parent`'s packing order, closed: a header button
  // "+  " + title (style Quiet.TButton) that opens and closes the returned body frame.
  tk::Widget disclosure(const tk::Widget& parent, std::string_view title);
  // Opens a section made by disclosure (an open one stays where it is) and sets its "-" header.
  void reveal_details(const tk::Widget& body);
  // Whether the section's body is shown (managed by the packer).
  bool disclosure_open(const tk::Widget& body) const;
  const tk::Widget& disclosure_button(const tk::Widget& body) const;

  // --- Layout, scrolling and accessibility ---

  // Fits the page whose content frame is `content` to its viewport `canvas`: every themed label
  // wraps at the page width, button and check-button texts are broken into lines, and the
  // scroll region becomes the bounding box of the canvas's items. Nothing while the canvas is
  // narrower than 100 pixels.
  void layout_page(const tk::Widget& content, const tk::Widget& canvas);
  // Sets the sidebar shell's width from the widest navigation button.
  void fit_sidebar();
  // The font description a widget's text is measured in: its own -font option where it has one
  // (even when empty), else the font its style (or class) resolves to; TkDefaultFont for an empty
  // description. A description, not a font object: measuring with it creates no named font.
  std::string widget_font(const tk::Widget& widget);
  // The pixel width of `text` in the font `description`.
  int measure_text(std::string_view description, std::string_view text);
  // The page canvas or the sidebar canvas that is `path` or holds it; nullopt for a widget
  // outside both (the header, the status card, the footer, another toplevel).
  std::optional<tk::Widget> page_canvas_for(std::string_view path) const;
  // The wheel handler: scrolls the canvas holding the event's widget, kBreak when it did.
  tk::EventFlow scroll_page(const tk::Event& event);
  // The Tab-release handler: scrolls the canvas holding the focused widget until it is in view.
  void reveal_focus();
  // Every themed label at 530, the sidebar fitted, the wheel and Tab release bound on the root.
  void initialize_accessibility();

  // --- The shell's registries ---

  // The content frame of the page titled `title`, which the page's widgets go into.
  const tk::Widget& page(std::string_view title) const { return page_contents.at(title); }

  // --- Operations the controls run ---

  // Arms `action` through `operations` (5 s unless a countdown is given).
  void arm(const std::string& action, std::optional<int> countdown_seconds = std::nullopt);
  // Run control's stop: ends a run and an armed countdown and rewrites the status lines.
  void stop();
  // The write traces' save: restarts the 500 ms timer of the settings save (the saver's) and
  // shows "Settings changed; saving..." in settings_hint.
  void schedule_settings_save();
  // Writes the shortcut summary into active_hotkeys and the shortcut into the loop start button's
  // text (run control's ShortcutSettings).
  void refresh_hotkey_label();
  // The window-manager close (WindowClose). While an update installs only the hint changes and
  // the window stays open; otherwise the settings are saved, the run ends, the health monitor and
  // the reporter close, every timer is cancelled and the root is destroyed, each step guarded.
  void close();

  // The window's variable named like a preference key; std::out_of_range for another key.
  tk::Variable& preference_variable(std::string_view key);

  // The operations built elsewhere (never null).
  WindowOperations& operations() { return *operations_; }

  // The update jobs: the pump, the required update and run gate, check, install and restart.
  // Made with run control.
  UpdateJobs& update_jobs();
  // The update pump's pending pass (0 before the first is armed).
  TimerId pending_update_timer() const;
  // True while an update installs: the close is refused then.
  bool update_busy() const { return core.state.update_busy; }

  tk::Interp& tk;
  tk::Widget root;
  AppCore core;

  // Variables made from what construction read.
  tk::StringVar loop_quantity;
  tk::StringVar loop_price;
  tk::BoolVar loop_confirm;
  tk::StringVar loop_hint;
  tk::StringVar pickup_shortcut;
  tk::StringVar pickup_rate;
  tk::StringVar chat_shortcut;
  tk::StringVar chat_interval;
  tk::BoolVar confirm_enter;
  tk::BoolVar close_escape;
  // The status card's lines and the Updates page's last stop.
  tk::StringVar hint;
  tk::StringVar metric;
  tk::StringVar last_stop_hint;
  // The Shortcuts page shows it; the pickup re-check fills it.
  tk::StringVar pickup_warning;
  // Seeds the Pacing page.
  BreakConfig stored_breaks;

  // The Home page.
  tk::StringVar setup_hint;
  tk::StringVar option_summary;
  tk::StringVar rate;
  tk::StringVar seconds;
  tk::BoolVar until_success;
  tk::Widget capture_button{tk, ""};
  tk::Widget fixed_rate_input{tk, ""};
  tk::Widget time_limit_input{tk, ""};
  tk::Widget test_button{tk, ""};
  tk::Widget loop_start_button{tk, ""};  // empty path until the relisting panel exists
  // The Store name and Retry popup pages.
  tk::BoolVar auto_enabled;
  tk::StringVar store_name;
  tk::StringVar dialog_hint;
  tk::Widget store_name_input{tk, ""};
  tk::BoolVar retry_enabled;
  tk::StringVar retry_hint;
  // The Shortcuts page: start/stop, emergency stop, close & reopen.
  std::vector<tk::StringVar> shortcut_vars;
  tk::StringVar loop_shortcut;
  tk::StringVar active_hotkeys;
  // The Pacing page; the mappings in their key orders.
  tk::BoolVar break_enabled;
  tk::BoolVar slow_enabled;
  tk::BoolVar vary_enabled;
  Registry<tk::StringVar> pace_vars;   // slow_rate, rate_min, rate_max, rate_interval
  Registry<tk::StringVar> break_vars;  // click_min, click_max, seconds_min, seconds_max
  Registry<tk::Widget> pacing_inputs;  // rate_min ... seconds_max, slow_rate
  tk::StringVar break_hint;
  tk::StringVar break_progress;
  // The Updates page.
  tk::Widget update_panel{tk, ""};
  tk::StringVar update_hint;
  tk::Widget install_button{tk, ""};
  tk::Widget restart_button{tk, ""};
  // The settings save's status; no widget shows it.
  tk::StringVar settings_hint;
  // Every preference key with the variable of its name, in the defaults' key order.
  std::vector<std::pair<std::string, tk::Variable*>> preference_vars;
  // The variables whose writes save the settings, in their fixed order.
  std::vector<tk::Variable*> watched;
  // The body of every section made by disclosure, keyed by its page title, ": " and its title
  // ("Updates: App updates"), in the order they were made.
  Registry<tk::Widget> sections;

  // The timers: the Tk scheduler every timer of the window runs on; the first update check (0:
  // none pending). The poll loop's is run_control->state.timer, the update pump's
  // pending_update_timer().
  tk::TkScheduler timers;
  TimerId check_timer = 0;

  // The setup flows and run control; made once every page exists.
  std::unique_ptr<SetupFlows> flows;
  std::unique_ptr<RunControl> run_control;
  // Run control's settings operations and the close; made right after run control.
  std::unique_ptr<SettingsOperations> settings_ops;

  // The shell.
  Registry<tk::Widget> capture_badges;   // "permit", "name", "retry"
  Registry<tk::Widget> capture_details;  // filled by the pages
  std::vector<tk::Widget> mouse_capture_buttons;
  tk::Widget box{tk, ""};
  tk::Widget workspace{tk, ""};
  tk::Widget sidebar_shell{tk, ""};
  tk::Widget sidebar_canvas{tk, ""};
  tk::Widget sidebar_content{tk, ""};
  std::string sidebar_item;  // the canvas item that shows sidebar_content
  tk::Widget tabs{tk, ""};
  Registry<tk::Widget> page_frames;    // notebook order: the notebook's pages
  Registry<tk::Widget> page_contents;  // notebook order: the content frames
  std::vector<tk::Widget> page_canvases;
  Registry<tk::Widget> nav_buttons;  // sidebar order
  Registry<tk::Photo> nav_icons;     // notebook order; keeps the images alive
  tk::Widget footer{tk, ""};
  tk::Widget start_button{tk, ""};
  tk::Widget reopen_button{tk, ""};
  tk::Widget stop_button{tk, ""};

 private:
  struct Disclosure {
    tk::Widget header;
    std::string title;
  };

  // Destroys the window's widgets and drops its root bindings.
  void teardown() noexcept;
  void build_shell();
  tk::Widget tab_page(std::string_view title);
  void build_footer();
  void build_home();
  void build_name_page();
  void build_retry_page();
  void build_shortcuts_page();
  void build_pacing_page();
  void build_updates_page();
  void build_loop_panel();
  void build_flows_and_run_control();
  void finish_construction();
  // A command that arms `action` with the default countdown.
  tk::Command arm_command(std::string action);
  // The shortcuts in force: run control's once it exists.
  const ShortcutsInForce& shortcuts_in_force() const;
  void visit_for_layout(const tk::Widget& widget, int width);
  void set_label_wrap(const tk::Widget& widget, int wrap_length);
  void toggle(const std::string& body_path);

  std::unique_ptr<WindowOperations> operations_;
  std::unique_ptr<WindowPorts> ports_;
  std::unique_ptr<WindowUpdates> updates_;
  std::unordered_map<std::string, Disclosure> disclosures_;
  // The layout state of every button and check button a layout has visited, by path.
  std::unordered_map<std::string, WrappedText> wrap_states_;
  // Whether widgets of a class have a -font option (asked once per class).
  std::unordered_map<std::string, bool> font_option_;
};

}  // namespace varn::ui
