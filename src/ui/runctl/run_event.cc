#include "ui/runctl/run_event.h"

#include "core/rounding.h"
#include "ui/runctl/run_records.h"

namespace varn::ui {

namespace {

#define VARN_STRINGIFY_(x) #x
#define VARN_STRINGIFY(x) VARN_STRINGIFY_(x)
#if defined(__clang__)
constexpr const char* kRuntimeVersion = VARN_STRINGIFY(__clang_major__) "." VARN_STRINGIFY(
    __clang_minor__) "." VARN_STRINGIFY(__clang_patchlevel__);
#else
constexpr const char* kRuntimeVersion = VARN_STRINGIFY(__GNUC__) "." VARN_STRINGIFY(
    __GNUC_MINOR__) "." VARN_STRINGIFY(__GNUC_PATCHLEVEL__);
#endif
#undef VARN_STRINGIFY
#undef VARN_STRINGIFY_

Json pair(int a, int b) { return Json::array({a, b}); }

}  // namespace

std::string_view runtime_version() { return kRuntimeVersion; }

Json live_game_size(const WindowRect& rect) {
  const int width = rect.width();
  const int height = rect.height();
  const auto fits = [](int side) { return side >= 1 && side <= kMaxGameSide; };
  if (!fits(width) || !fits(height)) return Json::array();
  return pair(width, height);
}

Json rect_size(const WindowRect& rect) { return pair(rect.width(), rect.height()); }

Json run_event(const RunEventFacts& facts, const ClickSession& session) {
  const AutoName* name = session.auto_name.get();
  const AutoRetry* retry = session.auto_retry.get();
  const RelistWorker* loop = session.loop.get();
  const CaptureIndicators& shown = facts.indicators;
  const bool enter = facts.confirm_enter;

  Json event = Json::object();
  event["id"] = facts.id;
  event["event"] = facts.event;
  event["client_time"] = facts.client_time;
  event["code"] = facts.code;
  event["action"] = session.chat_mode ? std::string("chat") : facts.action;
  event["os"] = kEventOs;
  event[kRuntimeVersionKey] = std::string(runtime_version());
  event["screen"] = pair(facts.screen.width, facts.screen.height);
  event["game"] = facts.game;
  event["captured_game"] = facts.captured_game;
  event["focused"] = facts.focused;
  event["tk_scaling"] = round_to(facts.tk_scaling, 3);
  event["permit"] = shown.permit;
  event["name_capture"] = shown.name_header && (enter || (shown.name_field && shown.name_ok));
  event["retry_capture"] = shown.retry_header && (enter || shown.retry_ok);
  event["capture_layout_valid"] = facts.capture_layout_valid;
  event["auto_name"] = facts.auto_name;
  event["auto_retry"] = facts.auto_retry;
  event["until_success"] = facts.until_success;
  event["confirm_enter"] = enter;
  event["active"] = session.active;
  event["clicks"] = session.count;
  event["retries"] = retry ? retry->retries : 0;
  event["elapsed"] = elapsed_value(session);
  event["rate"] = session.current_rate;
  event["name_stage"] = !name        ? std::string("none")
                        : name->done ? std::string("done")
                                     : std::string(stage_text(name->stage));
  event["loop_stage"] = loop ? loop->stage : std::string("none");
  event["loop_cycles"] = loop ? loop->cycles : 0;
  event["name_hits"] = name ? name->hits : 0;
  event["retry_hits"] = retry ? retry->hits : 0;
  event["retry_cooldown"] = retry && retry->cooldown;

  if (const Marks reopen = session.reopen_timings(); !reopen.empty()) {
    event["reopen_ms"] = marks_object(reopen);
  }
  if (retry) {
    if (Json timings = retry->retry_timings(); !timings.empty()) {
      event["retry_timing"] = std::move(timings);
    }
  }
  if (facts.opening && !facts.opening->empty()) event["opening"] = *facts.opening;
  return event;
}

RunSample run_sample(const ClickSession& session) {
  RunSample sample;
  if (const AutoName* name = session.auto_name.get()) {
    sample.name_stage = stage_text(name->stage);
    sample.name_done = name->done;
  }
  if (const AutoRetry* retry = session.auto_retry.get()) {
    sample.popup_retries = retry->retries;
    sample.popup_cooldown = retry->cooldown;
  }
  if (session.loop) sample.loop_stage = session.loop->stage;
  return sample;
}

}  // namespace varn::ui
