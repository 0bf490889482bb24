// A test fixture with a fresh Tk interpreter, and the event-loop helpers window tests need.
//
//   class LookTest : public TkTest {};
//   TEST_F(LookTest, ...) { tk.call({...}); ASSERT_TRUE(pump_until([&] { return fired; })); }
//
// Without a display the interpreter cannot start and every test fails (never skips): the window
// tests run inside tests/run-gui's virtual display.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "support/ui/tk/events.h"
#include "ui/tk/interp.h"

namespace varn::test {

class TkTest : public ::testing::Test {
 protected:
  // Runs the event loop until `done` holds, at most `timeout_ms` of real time; false on time-out.
  bool pump_until(const std::function<bool()>& done, int timeout_ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (!tk.do_one_event(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Runs the event loop for `ms` of real time, then every event still pending (bounded: a chain
  // of events that never ends throws).
  void pump_for(int ms) {
    pump_until([] { return false; }, ms);
    update_within(tk);
  }

  tk::Interp tk;
};

}  // namespace varn::test
