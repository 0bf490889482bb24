#include "ui/runctl/status_render.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/runctl/number_forms.h"

namespace varn::ui {

namespace {

bool closing(const ClickSession& session) {
  return session.active && session.reopen && session.reopen->stage == "closed";
}

void append_upper(std::string& out, std::string_view text) {
  for (char c : text) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

void counter_line(ClickSession& session, std::string_view word, std::string& out) {
  out.clear();
  append_int(out, session.count);
  if (session.active && session.chat_mode) {
    out += " message sequences | CHAT REPEAT | every ";
    append_general(out, session.chat_interval);
    out += "s";
    return;
  }
  if (session.active && session.pickup_mode) {
    out += " Z presses | PICKUP | ";
    append_general(out, session.base_rate);
    out += " presses/s";
    return;
  }
  out += " clicks sent | ";
  out += word;
  if (!session.active) return;
  out += " | target ";
  append_general(out, session.current_rate);
  out += "; sent ";
  if (const std::optional<double> rate = session.sent_pair_rate()) {
    append_one_decimal(out, *rate);
    out += " pairs/s";
  } else {
    out += "measuring…";
  }
  if (session.last_retry_resume_ms) {
    out += " | retry→permit ";
    append_whole(out, *session.last_retry_resume_ms);
    out += "ms";
  }
}

void progress_line(const ClickSession& session, std::string_view word, std::string& out) {
  out.clear();
  if (!session.active) {
    out += "Not running. Settings apply at the next Start.";
  } else if (!session.break_config.enabled) {
    out += "Scheduled breaks are off for this run.";
  } else if (session.break_until != 0) {
    const double left = std::ceil(session.break_until - session.clock());
    out += word;
    out += ": ";
    append_int(out, static_cast<std::int64_t>(std::max(0.0, left)));
    out += " seconds remaining.";
  } else {
    out += "Next break after ";
    append_int(out, std::max<std::int64_t>(0, session.next_break - session.count));
    out += " more permit clicks.";
  }
}

void hint_line(const ClickSession& session, std::string& out) {
  out.clear();
  out += session.reason;
  out += session.chat_mode     ? " Message sequences: "
         : session.pickup_mode ? " Z presses: "
                               : " Clicks sent: ";
  append_int(out, session.count);
  out += ".";
}

}  // namespace

std::string_view status_word(const ClickSession& session, std::string& buffer) {
  buffer.clear();
  if (!session.active) {
    buffer += "STOPPED";
  } else if (session.loop) {
    buffer += "LOOP: ";
    append_upper(buffer, session.loop->stage);
  } else if (session.chat_mode) {
    buffer += "CHAT REPEAT";
  } else if (session.pickup_mode) {
    buffer += "PICKUP";
  } else if (session.reopen) {
    buffer += "CLOSING STORE";
  } else if (session.break_until == 0) {
    buffer += "RUNNING";
  } else {
    buffer += session.break_config.slow_enabled ? "SLOW BREAK" : "PAUSED BREAK";
  }
  return buffer;
}

std::string_view render_status(ClickSession& session, bool was_active, StatusThrottle& throttle,
                               StatusRender& out) {
  const std::string_view word = status_word(session, out.word);
  const void* reopen = session.reopen.get();
  const double now = session.clock();
  const bool same_key = throttle.has_key && throttle.word == word &&
                        throttle.active == session.active && throttle.reason == session.reason &&
                        throttle.count == session.count && throttle.reopen == reopen;
  if (closing(session) && same_key && now < throttle.next) {
    out.rendered = false;
    out.write_hint = false;
    return word;
  }
  throttle.has_key = true;
  throttle.word = word;
  throttle.active = session.active;
  throttle.reason = session.reason;
  throttle.count = session.count;
  throttle.reopen = reopen;
  throttle.next = now + StatusThrottle::kInterval;

  out.rendered = true;
  counter_line(session, word, out.metric);
  progress_line(session, word, out.progress);
  out.write_hint = was_active;
  if (was_active) hint_line(session, out.hint);
  return word;
}

}  // namespace varn::ui
