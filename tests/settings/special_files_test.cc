// Every settings reader and the journal's reader treat a FIFO at their path as an unreadable
// file, at once: a reader that waited on one would freeze the window at start-up.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "settings/break_config.h"
#include "settings/constants.h"
#include "settings/dialog_captures.h"
#include "settings/pickup_chat.h"
#include "settings/preferences.h"
#include "settings/run_journal.h"
#include "settings/shortcut_file.h"
#include "support/fifo.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

using testing::TempDir;

TEST(SpecialFiles, EveryReaderGivesItsDefaultsForAFifo) {
  TempDir dir;
  const auto fifo = dir / "fifo";
  ASSERT_TRUE(testing::make_fifo(fifo));
  const std::pair<const char*, std::function<bool()>> readers[] = {
      {"preferences", [&] { return read_preferences(fifo) == preference_defaults(); }},
      {"breaks", [&] { return read_break_config(fifo) == BreakConfig{}; }},
      {"dialogs",
       [&] {
         return !read_dialog_captures(fifo, WindowRect{0, 0, 800, 600});
       }},
      {"shortcuts",
       [&] {
         const auto [toggle, stop] = load_hotkeys(fifo);
         return toggle == DEFAULT_SHORTCUTS.first && stop == DEFAULT_SHORTCUTS.second;
       }},
      {"pickup", [&] { return read_pickup_settings(fifo) == pickup_defaults(); }},
      {"chat", [&] { return read_chat_settings(fifo) == chat_defaults(); }},
      {"journal", [&] { return RunJournal(fifo).recent().empty(); }},
  };
  for (const auto& [what, gives_defaults] : readers) {
    EXPECT_TRUE(testing::without_waiting(fifo, gives_defaults)) << what;
  }
}

}  // namespace
}  // namespace varn

#endif  // _WIN32
