// The three shortcut readers over arbitrary file content: they never fail, and what they return
// passes the shortcut rules it was read by. A save without a relisting-loop shortcut over the same
// file then writes a file that its readers accept and that reads back as the saved shortcuts.
#include <filesystem>

#include "fuzz_input.h"
#include "settings/hotkeys.h"
#include "settings/shortcut_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const std::filesystem::path& file = fuzz::fuzz_file(data, size);
  static const fuzz::ScratchFile saved("saved");
  static const Hotkey pickup = parse_hotkey("Alt+B");
  try {
    const auto [toggle, stop] = load_hotkeys(file);
    const auto pair = hotkey_pair(toggle, stop);
    fuzz::require(pair.first.label == toggle && pair.second.label == stop, "pair labels");

    const ActionHotkeys actions = load_action_hotkeys(file);
    fuzz::require(actions[0].label == toggle && actions[1].label == stop, "actions keep the pair");
    fuzz::require(action_hotkeys(toggle, stop, actions[2].label) == actions, "actions rules");

    for (const std::optional<Hotkey>& other :
         {std::optional<Hotkey>(pickup), std::optional<Hotkey>()}) {
      const Hotkey loop = load_loop_hotkey(file, actions, other);
      fuzz::require(loop_hotkey(loop.label, actions, other) == loop, "loop rules");
    }

    std::filesystem::copy_file(file, saved.path(),
                               std::filesystem::copy_options::overwrite_existing);
    const ActionHotkeys written =
        save_action_hotkeys(saved.path(), actions[0].label, actions[1].label, actions[2].label);
    fuzz::require(written == actions, "the save returns the checked shortcuts");
    fuzz::require(std::filesystem::file_size(saved.path()) <= kShortcutFileMaxBytes,
                  "a save never writes a file its readers refuse");
    fuzz::require(load_action_hotkeys(saved.path()) == actions, "a save reads back");
  } catch (const std::exception& e) {
    fuzz::require(false, e.what());
  }
  return 0;
}
