// Every settings writer replaces its file through a temporary file of its own name in the target's
// folder, so a stray one left by a crash tells which writer it came from.
#ifdef __linux__

#include <sys/inotify.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "settings/break_config.h"
#include "settings/dialog_captures.h"
#include "settings/pickup_chat.h"
#include "settings/preferences.h"
#include "settings/shortcut_file.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

using testing::TempDir;

// The names of the files created in a folder while this object watches it. A rename into the
// folder is no creation, so a writer's replace shows only its temporary file.
class CreatedNames {
 public:
  explicit CreatedNames(const std::filesystem::path& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE) < 0) {
      ADD_FAILURE() << "cannot watch " << folder;
    }
  }
  CreatedNames(const CreatedNames&) = delete;
  CreatedNames& operator=(const CreatedNames&) = delete;
  ~CreatedNames() {
    if (fd_ >= 0) ::close(fd_);
  }

  // The names created since the last call, in order.
  std::vector<std::string> take() {
    std::vector<std::string> names;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n <= 0) break;
      for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if (event->len > 0) names.emplace_back(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int fd_;
};

TEST(TemporaryNames, EachWriterUsesItsOwnPrefix) {
  TempDir dir;
  struct Case {
    const char* file;
    const char* prefix;
    const char* suffix;
    std::function<void(const std::filesystem::path&)> write;
  };
  const Case cases[] = {
      {"Varnlo Settings.json", ".varn-", ".tmp",
       [](const auto& p) { save_action_hotkeys(p, "Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R"); }},
      {"Varnlo Pickup.json", ".varn-pickup-", "",
       [](const auto& p) { write_pickup_settings(p, pickup_defaults()); }},
      {"Varnlo Chat.json", ".varn-pickup-", "",
       [](const auto& p) { write_pickup_settings(p, chat_defaults()); }},
      {"Varnlo Preferences.json", ".varn-preferences-", "",
       [](const auto& p) { write_preferences(p, preference_defaults()); }},
      {"Varnlo Breaks.json", ".varn-breaks-", "",
       [](const auto& p) { write_break_config(p, BreakConfig{}); }},
      {"Varnlo Dialogs.json", ".varn-dialog-", "",
       [](const auto& p) {
         write_dialog_captures(p, WindowRect{0, 0, 800, 600}, {}, {});
       }},
  };
  for (const Case& c : cases) {
    CreatedNames created(dir.path());
    c.write(dir / c.file);
    const std::vector<std::string> names = created.take();
    ASSERT_EQ(names.size(), 1u) << c.file;
    const std::string& name = names[0];
    const std::string prefix = c.prefix;
    const std::string suffix = c.suffix;
    ASSERT_GT(name.size(), prefix.size() + suffix.size()) << name;
    EXPECT_TRUE(name.starts_with(prefix)) << name;
    EXPECT_TRUE(name.ends_with(suffix)) << name;
    // The part between is the random one: no further dot, so no extension when none is asked.
    const std::string middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    EXPECT_EQ(middle.find('.'), std::string::npos) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  }
  EXPECT_EQ(dir.entries().size(), std::size(cases));
}

}  // namespace
}  // namespace varn

#endif  // __linux__
