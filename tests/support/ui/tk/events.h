// Running a window's pending events the way Tk's `update` does, but never for ever: a chain of
// events that feeds itself (a layout whose every pass raises the next <Configure>) fails the test
// that waits for it instead of holding up the suite.
//
//   ASSERT_TRUE(settle(tk)) << "the page's layout never ended";
//   update_within(tk);   // the same, throwing where the events never settle
#pragma once

#include <chrono>

#include "ui/tk/interp.h"

namespace varn::test {

// How long a window's pending events may take to run out before a test gives up on them.
inline constexpr std::chrono::milliseconds kSettleLimit{10000};

// Every pending event and idle task, and those they raise, with the display's queue flushed
// between rounds as `update` does; false where events were still coming when `limit` of real
// time had passed.
bool settle(tk::Interp& tk, std::chrono::milliseconds limit = kSettleLimit);

// settle, throwing std::runtime_error "The window's events did not settle within N ms." where
// they did not.
void update_within(tk::Interp& tk, std::chrono::milliseconds limit = kSettleLimit);

}  // namespace varn::test
