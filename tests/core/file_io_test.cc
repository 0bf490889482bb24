#include "core/file_io.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/temp_dir.h"
#include "support/write_stand_in.h"
#ifndef _WIN32
#include "support/fifo.h"
#endif

namespace varn {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The tests' own file writer: a file it cannot write whole stops the test there, with the path,
// instead of leaving a short file for a later step to stumble over.
TEST(TestFiles, WriteFileThrowsNamingAPathItCouldNotWriteWhole) {
  TempDir dir;
  std::vector<std::filesystem::path> refused{dir / "missing" / "x.json"};
#ifndef _WIN32
  refused.emplace_back("/dev/full");  // every write fails as on a full disk
#endif
  for (const std::filesystem::path& path : refused) {
    SCOPED_TRACE(path.string());
    try {
      write_file(path, std::string(4096, 'a'));
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "The test could not write 4096 bytes to " + path.string() + ".");
    }
  }
  write_file(dir / "whole", "abc");
  EXPECT_EQ(read_file(dir / "whole"), "abc");
}

TEST(ReadCapped, ReadsAtMostOneByteOverTheCap) {
  TempDir dir;
  write_file(dir / "at", std::string(16, 'a'));
  write_file(dir / "over", std::string(17, 'a'));
  write_file(dir / "huge", std::string(100000, 'a'));
  EXPECT_EQ(read_capped(dir / "at", 16)->size(), 16u);
  EXPECT_EQ(read_capped(dir / "over", 16)->size(), 17u);
  EXPECT_EQ(read_capped(dir / "huge", 16)->size(), 17u);
  EXPECT_FALSE(read_capped(dir / "missing", 16));
  EXPECT_FALSE(read_capped(dir.path(), 16));
}

TEST(ReadTail, LastBytesOfTheFile) {
  TempDir dir;
  write_file(dir / "log", "0123456789");
  EXPECT_EQ(read_tail(dir / "log", 4), "6789");
  EXPECT_EQ(read_tail(dir / "log", 10), "0123456789");
  EXPECT_EQ(read_tail(dir / "log", 11), "0123456789");
  EXPECT_EQ(read_tail(dir / "log", 0), "");
  EXPECT_FALSE(read_tail(dir / "missing", 4));
  EXPECT_FALSE(read_tail(dir.path(), 4));
}

#ifndef _WIN32
// Opening a FIFO that no process writes to waits for a writer: a reader that opened it plainly
// would hang the program at start-up. A device is no settings file either.
TEST(ReadCapped, RefusesAFifoOrADeviceWithoutWaiting) {
  TempDir dir;
  const auto fifo = dir / "Varnlo Settings.json";
  ASSERT_TRUE(testing::make_fifo(fifo));
  const std::function<bool(const std::filesystem::path&)> readers[] = {
      [](const auto& p) { return read_capped(p, 16).has_value(); },
      [](const auto& p) { return read_tail(p, 16).has_value(); },
      [](const auto& p) { return read_json_file(p, 16).has_value(); },
  };
  for (const auto& reader : readers) {
    EXPECT_FALSE(testing::without_waiting(fifo, [&] { return reader(fifo); }));
    EXPECT_FALSE(reader("/dev/null"));
  }
}
#endif

TEST(ReadJsonFile, AcceptsUpToTheCapWithOrWithoutBom) {
  TempDir dir;
  write_file(dir / "a.json", "\xEF\xBB\xBF{\"k\": 1}");
  write_file(dir / "b.json", "{\"k\": 12}");
  EXPECT_TRUE(read_json_file(dir / "a.json", 12));
  EXPECT_TRUE(read_json_file(dir / "b.json", 9));
  EXPECT_FALSE(read_json_file(dir / "b.json", 8));
}

class AtomicBytesTest : public ::testing::Test {
 protected:
  bool no_temporary_left() {
    for (const auto& name : dir_.entries()) {
      if (name.starts_with(".varn-")) return false;
    }
    return true;
  }
  TempDir dir_;
};

TEST_F(AtomicBytesTest, CreatesAndReplacesWithExactBytes) {
  const auto target = dir_ / "current.json";
  atomic_bytes(target, std::string("a\n\0b", 4));
  EXPECT_EQ(read_file(target), std::string("a\n\0b", 4));
  atomic_bytes(target, "");
  EXPECT_EQ(read_file(target), "");
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"current.json"});
}

// POSIX permission bits; Windows files have none (the Windows test run leaves this one out).
TEST_F(AtomicBytesTest, OnlyTheOwnerMayReadOrWrite) {
  const auto target = dir_ / "current.json";
  atomic_bytes(target, "{}");
  const auto perms = std::filesystem::status(target).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// What a kill between create and rename leaves behind, and what the next write removes: only this
// writer's own temporary names (prefix, eight characters of [a-z0-9_], suffix), only regular
// files, only those last written over ten minutes ago (a younger one may be another write under
// way).
TEST_F(AtomicBytesTest, NextWriteRemovesItsOwnStaleTemporariesOnly) {
  using std::chrono::minutes;
  struct Left {
    const char* name;
    minutes age;
    bool folder;
    bool removed;
  };
  const Left left[] = {
      {".varn-k3x_9q2a.tmp", minutes(11), false, true},
      {".varn-k3x_9q2b.tmp", minutes(60 * 24 * 400), false, true},
      {".varn-k3x_9q2c.tmp", minutes(9), false, false},      // young: may be a write under way
      {".varn-k3x_9q2d.tmp", minutes(11), true, false},      // a folder
      {".varn-k3x_9q2e", minutes(11), false, false},         // no suffix
      {".varn-pickup-k3x_9q2a", minutes(11), false, false},  // another writer's
      {".varn-k3x9q2a.tmp", minutes(11), false, false},      // seven characters
      {".varn-k3x-9q2a.tmp", minutes(11), false, false},     // '-' is never drawn
      {".varn-K3X_9Q2F.tmp", minutes(11), false, false},     // nor capitals
      {"notes.tmp", minutes(11), false, false},
  };
  const auto now = std::filesystem::file_time_type::clock::now();
  std::vector<std::string> kept = {"Varnlo Settings.json"};
  for (const Left& l : left) {
    const auto path = dir_ / l.name;
    if (l.folder) {
      std::filesystem::create_directory(path);
    } else {
      write_file(path, "half");
    }
    // The Windows runtime cannot set a folder's time; that row then holds there for its age too.
    std::error_code folder_time;
    std::filesystem::last_write_time(path, now - l.age, folder_time);
    ASSERT_TRUE(!folder_time || l.folder) << l.name << ": " << folder_time.message();
    if (!l.removed) kept.push_back(l.name);
  }
  std::sort(kept.begin(), kept.end());

  atomic_bytes(dir_ / "Varnlo Settings.json", "{}", ".varn-", ".tmp");
  EXPECT_EQ(dir_.entries(), kept);
  EXPECT_EQ(read_file(dir_ / "Varnlo Settings.json"), "{}");
}

TEST_F(AtomicBytesTest, FailedReplaceKeepsTheOldFileAndLeavesNoTemporary) {
  // A non-empty folder standing where the file should be cannot be replaced, even by root.
  const auto target = dir_ / "Varnlo Loop.json";
  std::filesystem::create_directory(target);
  write_file(target / "old", "old bytes");
  EXPECT_THROW(atomic_bytes(target, "new", ".varn-loop-"), OsError);
  EXPECT_EQ(read_file(target / "old"), "old bytes");
  EXPECT_TRUE(no_temporary_left());
}

TEST_F(AtomicBytesTest, MissingFolderIsNotCreated) {
  const auto target = dir_ / "absent" / "x.json";
  try {
    atomic_bytes(target, "x");
    FAIL();
  } catch (const OsError& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "absent"));
}

TEST_F(AtomicBytesTest, FailedReplaceWithCallersNameLeavesNoTemporary) {
  const auto target = dir_ / "Varnlo Settings.json";
  std::filesystem::create_directory(target);
  write_file(target / "keep", "x");
  EXPECT_THROW(atomic_bytes(target, "{}", ".varn-", ".tmp"), OsError);
  EXPECT_TRUE(no_temporary_left());
  atomic_bytes(dir_ / "p.json", "{}", ".varn-prefs-", ".tmp");
  EXPECT_EQ(read_file(dir_ / "p.json"), "{}");
  EXPECT_TRUE(no_temporary_left());
}

// A system write that takes nothing of what is left must end the write as a failure, not be asked
// again for ever; one that takes a little at a time is resumed until all is written.
TEST_F(AtomicBytesTest, AWriteThatTakesNothingFailsAndKeepsTheOldBytes) {
  struct Row {
    const char* what;
    std::size_t piece;
    int nothing_at;
    bool written;
    int calls;
  };
  const std::string content = "new bytes";
  const Row rows[] = {
      {"nothing taken at all", 0, 1, false, 1},
      {"a short write, then nothing", 4, 2, false, 2},
      {"nothing taken after two short writes", 4, 3, false, 3},
      {"one byte per write", 1, 0, true, static_cast<int>(content.size())},
  };
  const auto target = dir_ / "current.json";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    write_file(target, "old bytes");
    std::optional<std::error_code> failure;
    int calls = 0;
    {
      testing::WriteStandIn stand_in(row.piece, row.nothing_at);
      try {
        atomic_bytes(target, content);
      } catch (const OsError& e) {
        failure = e.code();
      }
      calls = stand_in.calls();
    }
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(read_file(target), row.written ? content : "old bytes");
    EXPECT_EQ(failure, row.written ? std::nullopt
                                   : std::optional(std::make_error_code(std::errc::io_error)));
    EXPECT_TRUE(no_temporary_left());
  }
}

}  // namespace
}  // namespace varn
