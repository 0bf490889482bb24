#include "ui/window/app_core.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "desktop/null_desktop.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace varn::ui {
namespace {

namespace fs = std::filesystem;
using varn::testing::FakeClock;
using varn::testing::TempDir;

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<fs::path> folder_entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  return entries;
}

class FakeReporter final : public DiagnosticsReporterPort {
 public:
  explicit FakeReporter(std::string id) : id(std::move(id)) {}
  bool submit_for(const Json& event) noexcept override {
    events.push_back(event);
    return true;
  }
  QueueStats queue_stats() const noexcept override {
    return {static_cast<std::int64_t>(events.size()), 7};
  }
  void close() override {}
  std::string id;
  std::vector<Json> events;
};

// Hands out 0000...0001, 0000...0002, ...: each new identifier is predictable.
NewInstallationId counting_ids() {
  return [n = 0]() mutable {
    std::string id = std::to_string(++n);
    return std::string(kInstallationIdLength - id.size(), '0') + id;
  };
}

class AppCoreTest : public ::testing::Test {
 protected:
  AppServices services() {
    AppServices s = AppServices::defaults();
    s.clock = clock.as_clock();
    s.new_installation_id = counting_ids();
    s.make_desktop = [this] {
      ++desktops_made;
      return std::make_unique<NullDesktop>();
    };
    s.make_diagnostics = [this](const std::string& id) {
      auto reporter = std::make_unique<FakeReporter>(id);
      reporter_seen = reporter.get();
      return reporter;
    };
    return s;
  }
  fs::path settings() const { return dir.path() / "Varnlo Settings.json"; }

  TempDir dir;
  FakeClock clock;
  NullDesktop desktop;
  int desktops_made = 0;
  FakeReporter* reporter_seen = nullptr;
};

TEST_F(AppCoreTest, AnEmptyFolderGivesEveryDefaultAndWritesNothing) {
  AppCore core(&desktop, settings(), services());
  const UpdateState& s = core.state;
  const StateHandover& h = core.handover.value();
  const ShortcutsInForce& keys = h.run.shortcuts;

  EXPECT_EQ(keys.actions[0].label, "Ctrl+Alt+S");
  EXPECT_EQ(keys.actions[1].label, "Ctrl+Alt+X");
  EXPECT_EQ(keys.actions[2].label, "Ctrl+Alt+R");
  EXPECT_EQ(keys.loop.label, "Ctrl+Alt+L");
  ASSERT_TRUE(keys.pickup);
  EXPECT_EQ(keys.pickup->label, "Alt+B");
  EXPECT_EQ(keys.chat, std::nullopt);
  EXPECT_EQ(core.session->stop_keys, (std::vector<int>{17, 18, 88}));

  const VariableSeeds& v = core.seeds;
  EXPECT_EQ(v.pickup_shortcut, "Alt+B");
  EXPECT_EQ(v.pickup_rate, "6.0");
  EXPECT_EQ(v.chat_shortcut, "");
  EXPECT_EQ(v.chat_interval, "10.0");
  EXPECT_EQ(v.loop_quantity, "1");
  EXPECT_EQ(v.loop_price, "");
  EXPECT_TRUE(v.loop_confirm);
  EXPECT_EQ(v.loop_hint, "Loop is off. Configure captures before using Start with relisting loop.");
  EXPECT_TRUE(v.confirm_enter);
  EXPECT_FALSE(v.close_escape);
  EXPECT_EQ(core.recheck_pickup(), "");
  EXPECT_TRUE(keys.pickup);

  // The run state as a fresh window has it.
  EXPECT_EQ(h.setup, SetupState{});  // no captures; the default relisting record
  EXPECT_EQ(core.health->folder(), dir.path() / "Varnlo Health");
  const ShortcutEdges& edges = h.run.edges;
  EXPECT_FALSE(edges.previous_toggle || edges.previous_reopen || edges.previous_pickup ||
               edges.previous_loop || edges.previous_chat || edges.ready ||
               h.run.recording_shortcut);
  EXPECT_EQ(h.run.heartbeat_next, 0);
  EXPECT_EQ(h.run.diagnostic_next, 0);
  EXPECT_EQ(h.run.diagnostic_state, std::nullopt);
  EXPECT_FALSE(s.update_manifest);
  EXPECT_FALSE(s.update_busy || s.restart_required || s.checking_update || s.update_required);
  EXPECT_EQ(s.update_next, 1001.5);
  EXPECT_EQ(core.read_stored_breaks(), BreakConfig{});
  EXPECT_EQ(core.preferences["store_name"], "S");
  EXPECT_EQ(core.title(), "Varnlo 1.19.22 - Free Market assistant");

  EXPECT_TRUE(folder_entries(dir.path()).empty());
}

TEST_F(AppCoreTest, AGivenSettingsPathPutsEveryFileInItsFolder) {
  const fs::path folder = dir.path() / "elsewhere";
  fs::create_directory(folder);
  AppServices s = services();
  s.native_target = "windows-x64";  // a compiled release still uses the given path
  bool migrated = false;
  s.compiled_settings = [&] {
    migrated = true;
    return std::optional<fs::path>(dir.path() / "data" / "Varnlo Settings.json");
  };
  AppCore core(&desktop, folder / "Varnlo Settings.json", std::move(s));

  EXPECT_FALSE(migrated);
  const SettingsFiles& f = core.files;
  const std::vector<std::pair<fs::path, const char*>> expected{
      {f.settings_path, "Varnlo Settings.json"},
      {f.preferences_path, "Varnlo Preferences.json"},
      {f.run_log_path, "Varnlo Run Log.jsonl"},
      {f.dialog_settings_path, "Varnlo Dialogs.json"},
      {f.break_settings_path, "Varnlo Breaks.json"},
      {f.health_folder, "Varnlo Health"},
      {f.pickup_settings_path, "Varnlo Pickup.json"},
      {f.loop_settings_path, "Varnlo Loop.json"},
      {f.chat_settings_path, "Varnlo Chat.json"},
      {f.installation_path, "Varnlo Installation.txt"},
  };
  for (const auto& [path, name] : expected) EXPECT_EQ(path, folder / name);
  EXPECT_EQ(core.journal->path(), folder / "Varnlo Run Log.jsonl");
  EXPECT_EQ(core.health->folder(), folder / "Varnlo Health");
}

TEST(ChooseSettingsPath, GivenThenCompiledThenTheProgramFolder) {
  const fs::path given = "/given/Varnlo Settings.json";
  const fs::path compiled = "/data/settings/Varnlo Settings.json";
  const fs::path program = "/program";
  struct Case {
    std::optional<fs::path> given;
    const char* target;
    std::optional<fs::path> compiled;
    fs::path expected;
    bool asks_compiled;
  };
  for (const Case& c : {
           Case{given, "windows-x64", compiled, given, false},
           Case{std::nullopt, "windows-x64", compiled, compiled, true},
           Case{std::nullopt, "windows-x64", std::nullopt, program / "Varnlo Settings.json", true},
           Case{std::nullopt, "", compiled, program / "Varnlo Settings.json", false},
       }) {
    SCOPED_TRACE(c.expected);
    bool asked = false;
    const CompiledSettings fn = [&] {
      asked = true;
      return c.compiled;
    };
    EXPECT_EQ(choose_settings_path(c.given, c.target, fn, program), c.expected);
    EXPECT_EQ(asked, c.asks_compiled);
  }
}

TEST_F(AppCoreTest, AMigrationErrorLeavesTheConstructor) {
  AppServices s = services();
  s.native_target = "windows-x64";
  s.compiled_settings = []() -> std::optional<fs::path> {
    throw OsError("Previous Varnlo folder was not found. No settings migrated.");
  };
  EXPECT_THROW(AppCore(&desktop, std::nullopt, std::move(s)), OsError);
}

TEST_F(AppCoreTest, ADesktopIsMadeOnlyWhenNoneIsGiven) {
  AppCore given(&desktop, settings(), services());
  EXPECT_EQ(desktops_made, 0);
  EXPECT_EQ(given.desktop, &desktop);
  EXPECT_EQ(&given.session->desktop, &desktop);

  AppCore made(nullptr, settings(), services());
  EXPECT_EQ(desktops_made, 1);
  ASSERT_NE(made.owned_desktop, nullptr);
  EXPECT_EQ(made.desktop, made.owned_desktop.get());
  EXPECT_EQ(&made.session->desktop, made.desktop);
}

TEST_F(AppCoreTest, DamagedFilesGiveTheirDefaults) {
  for (const char* name : {"Varnlo Settings.json", "Varnlo Pickup.json", "Varnlo Loop.json",
                           "Varnlo Chat.json", "Varnlo Breaks.json", "Varnlo Installation.txt"}) {
    write_file(dir.path() / name, "{\"half");
  }
  fs::create_directory(dir.path() / "Varnlo Preferences.json");  // a folder where a file should be
  AppCore core(&desktop, settings(), services());
  EXPECT_EQ(core.handover.value().run.shortcuts.actions[0].label, "Ctrl+Alt+S");
  EXPECT_EQ(core.handover.value().run.shortcuts.loop.label, "Ctrl+Alt+L");
  EXPECT_EQ(core.seeds.pickup_shortcut, "Alt+B");
  EXPECT_EQ(core.seeds.chat_interval, "10.0");
  EXPECT_EQ(core.seeds.loop_quantity, "1");
  EXPECT_TRUE(core.seeds.confirm_enter);
  EXPECT_EQ(core.read_stored_breaks(), BreakConfig{});
  EXPECT_FALSE(core.installation->stored());
}

struct RecheckCase {
  const char* name;
  const char* settings;  // "Varnlo Settings.json", or nullptr for none
  const char* pickup;    // "Varnlo Pickup.json"
  const char* chat;      // "Varnlo Chat.json"
  const char* loop;
  std::optional<std::string> pickup_after;  // the pickup shortcut's label after the re-check
  const char* warning;
  std::optional<std::string> chat_hotkey;  // the chat shortcut in force
  const char* chat_shown;
  const char* pickup_shown;
};

class RecheckTest : public AppCoreTest, public ::testing::WithParamInterface<RecheckCase> {};

TEST_P(RecheckTest, GivesTheFieldsOfEachCase) {
  const RecheckCase& c = GetParam();
  if (c.settings) write_file(dir.path() / "Varnlo Settings.json", c.settings);
  if (c.pickup) write_file(dir.path() / "Varnlo Pickup.json", c.pickup);
  if (c.chat) write_file(dir.path() / "Varnlo Chat.json", c.chat);
  AppCore core(&desktop, settings(), services());
  const ShortcutsInForce& keys = core.handover.value().run.shortcuts;
  EXPECT_EQ(keys.loop.label, c.loop);
  EXPECT_EQ(core.recheck_pickup(), c.warning);
  EXPECT_EQ(core.seeds.pickup_warning, c.warning);
  EXPECT_EQ(keys.pickup ? std::optional(keys.pickup->label) : std::nullopt, c.pickup_after);
  EXPECT_EQ(keys.chat ? std::optional(keys.chat->label) : std::nullopt, c.chat_hotkey);
  EXPECT_EQ(core.seeds.chat_shortcut, c.chat_shown);
  EXPECT_EQ(core.seeds.pickup_shortcut, c.pickup_shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecheckTest,
    ::testing::Values(
        RecheckCase{"chat_valid", nullptr, nullptr,
                    R"({"shortcut": "Ctrl+Shift+H", "interval": 12})", "Ctrl+Alt+L", "Alt+B", "",
                    "Ctrl+Shift+H", "Ctrl+Shift+H", "Alt+B"},
        // Its main key L is the loop shortcut's: silently without a chat shortcut.
        RecheckCase{"chat_conflicts_with_loop", nullptr, nullptr,
                    R"({"shortcut": "Ctrl+Shift+L", "interval": 10.0})", "Ctrl+Alt+L", "Alt+B", "",
                    std::nullopt, "Ctrl+Shift+L", "Alt+B"},
        RecheckCase{"chat_empty", nullptr, nullptr, R"({"shortcut": "", "interval": 30.0})",
                    "Ctrl+Alt+L", "Alt+B", "", std::nullopt, "", "Alt+B"},
        // Chat is compared with the parsed pickup shortcut too.
        RecheckCase{"chat_conflicts_with_pickup", nullptr, nullptr,
                    R"({"shortcut": "Ctrl+Shift+B", "interval": 10.0})", "Ctrl+Alt+L", "Alt+B", "",
                    std::nullopt, "Ctrl+Shift+B", "Alt+B"},
        // The pickup file's reader keeps a legacy bare function key; the re-check refuses it.
        RecheckCase{"pickup_bare_function_key", nullptr, R"({"shortcut": "F6", "rate": 6.0})",
                    nullptr, "Ctrl+Alt+L", std::nullopt,
                    "Pickup disabled: Bare function keys can toggle laptop controls. Use Alt+B for "
                    "pickup instead.",
                    std::nullopt, "", "F6"},
        // Main keys R and O leave Alt+B as Close & reopen, the default pickup's very keys.
        RecheckCase{"pickup_equals_an_action_shortcut",
                    R"({"toggle": "Ctrl+Alt+R", "stop": "Ctrl+Shift+O"})", nullptr, nullptr,
                    "Ctrl+Alt+L", std::nullopt,
                    "Pickup disabled: Choose a pickup shortcut separate from the other action "
                    "shortcuts.",
                    std::nullopt, "", "Alt+B"},
        // The loop shortcut avoided the pickup's L before pickup was disabled, and still does.
        RecheckCase{"loop_keeps_avoiding_a_disabled_pickup",
                    R"({"toggle": "Ctrl+Alt+Z", "stop": "Ctrl+Alt+X"})",
                    R"({"shortcut": "Alt+L", "rate": 6.0})", nullptr, "Ctrl+Alt+K", std::nullopt,
                    "Pickup disabled: Z is the pickup key; choose action shortcuts without Z.",
                    std::nullopt, "", "Alt+L"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppCoreTest, TheMonitorReachesTheReporterAndOnlyIt) {
  AppCore core(&desktop, settings(), services());
  ASSERT_NE(reporter_seen, nullptr);
  core.health->bind(Json{{"event", "transition"}}, core.installation->value());
  EXPECT_TRUE(core.health->emit("resource", Json{{"rss", 1}}, "e1", 5));
  ASSERT_EQ(reporter_seen->events.size(), 1u);
  EXPECT_EQ(reporter_seen->events[0]["code"], "resource");
  EXPECT_EQ(core.queue_stats().depth, 1);
  EXPECT_EQ(core.queue_stats().dropped, 7);

  AppServices none = services();
  none.make_diagnostics = nullptr;
  AppCore alone(&desktop, settings(), std::move(none));
  EXPECT_EQ(alone.diagnostics, nullptr);
  alone.health->bind(Json{{"event", "transition"}}, alone.installation->value());
  EXPECT_FALSE(alone.health->emit("resource", Json{{"rss", 1}}, "e2", 5));
  EXPECT_EQ(alone.queue_stats().depth, 0);
}

TEST_F(AppCoreTest, TheSessionReportsItsStopsToTheWindow) {
  AppCore core(&desktop, settings(), services());
  std::vector<std::string> stops;
  core.on_session_stop = [&](const std::string& reason) { stops.push_back(reason); };
  core.session->on_stop("Time limit reached.");
  EXPECT_EQ(stops, std::vector<std::string>{"Time limit reached."});
}

TEST_F(AppCoreTest, TheInstallationIdentifierIsReadAtConstructionAndStoredAtTheFirstSave) {
  AppCore first(&desktop, settings(), services());
  const std::string id = first.installation->value();
  EXPECT_TRUE(is_installation_id(id));
  EXPECT_EQ(reporter_seen->id, id);
  EXPECT_FALSE(fs::exists(first.files.installation_path));

  ASSERT_TRUE(first.installation->persist());
  EXPECT_EQ(read_installation_id(first.files.installation_path), id);

  AppServices other = services();
  other.new_installation_id = [] { return std::string(kInstallationIdLength, 'e'); };
  AppCore second(&desktop, settings(), std::move(other));
  EXPECT_EQ(second.installation->value(), id);
  EXPECT_EQ(reporter_seen->id, id);
}

}  // namespace
}  // namespace varn::ui
