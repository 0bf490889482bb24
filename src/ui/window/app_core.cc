#include "ui/window/app_core.h"

#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "automations/loop_settings.h"
#include "core/error.h"
#include "core/number_text.h"
#include "desktop/desktop.h"
#include "settings/preferences.h"
#include "settings/shortcut_file.h"
#include "ui/runctl/release_update_service.h"
#include "ui/window/health_wiring.h"
#include "ui/window/window_geometry.h"
#include "varnlo/build_info.h"

namespace varn::ui {

namespace {

std::string text_member(const Json& record, const char* key, const char* fallback) {
  const auto it = record.find(key);
  if (it != record.end() && it->is_string()) return it->get<std::string>();
  return fallback;
}

bool bool_member(const Json& record, const char* key, bool fallback) {
  const auto it = record.find(key);
  if (it != record.end() && it->is_boolean()) return it->get<bool>();
  return fallback;
}

}  // namespace

AppServices AppServices::defaults(std::shared_ptr<UpdateContext> update) {
  AppServices services;
  services.update = update;
  services.make_desktop = [] { return std::make_unique<Desktop>(); };
  services.version = build::VERSION;
  services.native_target = build::TARGET;
  services.clock = monotonic_clock();
  services.new_installation_id = random_uuid_hex;
  services.make_diagnostics = [update](const std::string& installation_id) {
    return make_program_reporter(installation_id, update->ca_file);
  };
  services.make_update_service = [update] {
    return std::make_shared<ReleaseUpdateService>(*update);
  };
  return services;
}

UpdateContext build_update_context() {
  UpdateContext ctx;
  ctx.version = build::VERSION;
  ctx.target = build::TARGET;
  ctx.update_host = build::UPDATE_HOST;
  ctx.ca_file = build::UPDATE_CA_FILE;
  return ctx;
}

AppCore::AppCore(DesktopApi* given_desktop,
                 const std::optional<std::filesystem::path>& settings_path, AppServices services_in)
    : services(std::move(services_in)) {
  if (!services.clock) services.clock = monotonic_clock();
  if (!services.new_installation_id) services.new_installation_id = random_uuid_hex;

  // The desktop and the session: one each for the life of the process.
  if (given_desktop != nullptr) {
    desktop = given_desktop;
  } else {
    owned_desktop = services.make_desktop ? services.make_desktop() : std::make_unique<Desktop>();
    desktop = owned_desktop.get();
  }
  session = std::make_unique<ClickSession>(*desktop, services.clock);

  // Where the files lie, then the preferences and the journal (which touches no file yet).
  const std::filesystem::path anchor = choose_settings_path(
      settings_path, services.native_target, services.compiled_settings,
      services.program_folder.empty() ? program_folder() : services.program_folder);
  files = settings_files_beside(anchor);
  preferences = read_preferences(files.preferences_path);
  journal = std::make_unique<RunJournal>(files.run_log_path);
  session->on_stop = [this](const std::string& reason) { record_session_stop(reason); };

  // The reporter, then the monitor that reaches it only through the two callables.
  installation =
      std::make_unique<InstallationId>(files.installation_path, services.new_installation_id);
  if (services.make_diagnostics) diagnostics = services.make_diagnostics(installation->value());
  health = std::make_unique<HealthMonitor>(
      files.health_folder, [this](Json event) { return submit(event); },
      HealthCollaborators{.queue_stats = [this] { return queue_stats(); }});

  ShortcutsInForce& shortcuts = handover->run.shortcuts;
  Json& loop_config = handover->setup.loop_config;
  // Shortcuts, pickup and relisting. The loop shortcut is chosen against the parsed pickup
  // shortcut before the pickup re-check, and keeps avoiding it even when that check disables
  // pickup.
  shortcuts.actions = load_action_hotkeys(files.settings_path);
  pickup = read_pickup_settings(files.pickup_settings_path);
  loop_config = read_loop_settings(files.loop_settings_path);
  seeds.loop_quantity = text_member(loop_config, "quantity", "1");
  seeds.loop_price = text_member(loop_config, "price", "");
  seeds.loop_confirm = bool_member(loop_config, "confirm", true);
  seeds.loop_hint = kLoopHintText;
  shortcuts.pickup = parse_hotkey(pickup.shortcut);  // the reader kept only a valid one
  shortcuts.loop = load_loop_hotkey(files.settings_path, shortcuts.actions, shortcuts.pickup);
  seeds.pickup_shortcut = pickup.shortcut;
  seeds.pickup_rate = real_text(pickup.rate);

  // Chat repeat, checked against every other shortcut. A refusal leaves chat without a shortcut
  // and says nothing: the inputs show what is stored until the player saves valid settings.
  chat = read_chat_settings(files.chat_settings_path);
  seeds.chat_shortcut = chat.shortcut;
  seeds.chat_interval = real_text(chat.interval);
  try {
    const std::vector<std::optional<Hotkey>> others{shortcuts.actions[0], shortcuts.actions[1],
                                                    shortcuts.actions[2], shortcuts.loop,
                                                    shortcuts.pickup};
    chat_settings(Json(chat.shortcut), Json(chat.interval), others);
    if (!chat.shortcut.empty()) shortcuts.chat = parse_hotkey(chat.shortcut);
  } catch (const ValueError&) {
    shortcuts.chat.reset();
  }

  session->stop_keys = shortcuts.actions[1].keys;
  seeds.confirm_enter = bool_member(preferences, "confirm_enter", true);
  seeds.close_escape = bool_member(preferences, "close_escape", false);
  state.update_next = services.clock() + kFirstUpdateCheckDelay;
}

AppCore::~AppCore() {
  // The session may call on_stop while it is destroyed by its owner; never into a half-gone core.
  if (session) session->on_stop = nullptr;
}

StateHandover AppCore::take_handover() {
  if (!handover) throw std::logic_error("The setup and run states were handed over already.");
  StateHandover taken = std::move(*handover);
  handover.reset();
  return taken;
}

const std::string& AppCore::recheck_pickup() {
  ShortcutsInForce& shortcuts = handover.value().run.shortcuts;
  seeds.pickup_warning.clear();
  try {
    pickup_settings(pickup.shortcut, Json(pickup.rate), shortcuts.actions, false);
  } catch (const ValueError& refusal) {
    shortcuts.pickup.reset();
    seeds.pickup_warning = std::string(kPickupDisabledPrefix) + refusal.what();
  }
  return seeds.pickup_warning;
}

BreakConfig AppCore::read_stored_breaks() const {
  return read_break_config(files.break_settings_path);
}

std::string AppCore::title() const { return window_title(services.version); }

void AppCore::record_session_stop(const std::string& reason) {
  if (on_session_stop) on_session_stop(reason);
}

bool AppCore::submit(const Json& event) const noexcept {
  return diagnostics ? diagnostics->submit_for(event) : false;
}

QueueStats AppCore::queue_stats() const noexcept {
  return diagnostics ? diagnostics->queue_stats() : QueueStats{};
}

}  // namespace varn::ui
