// The run status as the window shows it after every tick of the click session: one status word
// ("STOPPED", "RUNNING", "SLOW BREAK", "PAUSED BREAK", "CLOSING STORE", "PICKUP", "CHAT REPEAT" or
// "LOOP: " and the relisting stage in capitals), the status card's counter line, the Pacing
// page's progress line and, while a run was active before the tick, the one-line status text.
//
//   StatusThrottle throttle;    // lives as long as the window
//   StatusRender lines;         // reused buffers
//   std::string_view word = render_status(session, was_active, throttle, lines);
//   if (lines.rendered) {
//     metric.set(lines.metric);
//     progress.set(lines.progress);
//     if (lines.write_hint) hint.set(lines.hint);
//   }
//
// While a close-and-reopen waits for the closed store to vanish the poll loop runs every few
// milliseconds; an unchanged status is then rendered at most once per 50 ms of session clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/click_session.h"

namespace varn::ui {

// The session's status word, written into `buffer` (whose storage is reused).
std::string_view status_word(const ClickSession& session, std::string& buffer);

// What was rendered last: the key of the closing-store throttle.
struct StatusThrottle {
  static constexpr double kInterval = 0.05;  // seconds of session clock

  bool has_key = false;  // false until the first render: it never returns early
  std::string word;
  bool active = false;
  std::string reason;
  std::int64_t count = 0;
  const void* reopen = nullptr;  // the attached close-and-reopen worker, by identity
  double next = 0;               // session clock time before which an unchanged key waits
};

// The texts of one render. The strings keep their storage from render to render.
struct StatusRender {
  bool rendered = false;    // false: throttled, nothing is to be written
  bool write_hint = false;  // the run was active before the tick: `hint` is to be written
  std::string word;
  std::string metric;
  std::string progress;
  std::string hint;
};

// Renders the session's status into `out` and returns the status word (a view into out.word).
// `was_active` is the session's `active` flag as it was before this pass's tick. Reads the session
// clock once for the throttle and once more for the seconds left in a break.
std::string_view render_status(ClickSession& session, bool was_active, StatusThrottle& throttle,
                               StatusRender& out);

}  // namespace varn::ui
