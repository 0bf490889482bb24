// The tests' side of the stand-in game: starts varnlo_stand_in_game.exe from the test program's
// own folder with a shared record (stand_in_protocol.h), waits for its window, and ends it again.
//
//   StandIn game;                               // the window is up and in front
//   desktop.click(game.client_point(50, 50), game.identity());
//   ASSERT_TRUE(game.wait_until([&] { return game.record().clicks >= 2; }));
//   game.command(stand_in::kCmdReset);
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/geometry.h"
#include "support/stand_in_protocol.h"

namespace varn::testing {

class StandIn {
 public:
  // Which part the stand-in plays (stand_in_protocol.h): the desktop tests' blocks, or the scene
  // of a permit run.
  enum class Part { kBlocks, kScene };

  // Starts the program and waits until its window is up; throws std::runtime_error otherwise.
  explicit StandIn(Part part = Part::kBlocks);
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  const stand_in::Record& record() const { return *record_; }
  // The part of the record the tests write (the scene's script, before kCmdScene).
  stand_in::Scene& scene() { return record_->scene; }
  std::uintptr_t window() const { return record_->window; }
  std::uintptr_t child() const { return record_->child; }
  std::uint32_t pid() const { return record_->pid; }
  WindowIdentity identity() const { return {record_->window, record_->pid}; }
  // The screen point of a point of the game's client area.
  Point client_point(int x, int y) const;
  // The game's outer rectangle as the stand-in itself read it (after kCmdGeometry).
  WindowRect window_rect() const;

  // Sends a command to the game's window and returns when the stand-in has done it.
  void command(unsigned message, std::uintptr_t wparam = 0);

  // Waits, processing this thread's window messages, until `done()` holds or `timeout_ms`
  // passes; wakes whenever the stand-in records something, and every 10 ms besides. Input
  // reaches the stand-in's window after SendInput returns, so every input test waits this way,
  // never for a fixed time.
  bool wait_until(const std::function<bool()>& done, unsigned timeout_ms = 5000) const;

  // Ends the stand-in; the window's handle no longer names a window afterwards.
  void close();
  std::uintptr_t process_handle() const { return process_; }

 private:
  std::uintptr_t mapping_ = 0;
  std::uintptr_t changed_ = 0;
  std::uintptr_t process_ = 0;
  stand_in::Record* record_ = nullptr;
};

// Pumps this thread's messages once (the tests' own windows stay responsive).
void pump_messages();

}  // namespace varn::testing
