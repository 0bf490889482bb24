#include "session/auto_name.h"

#include <utility>

#include "core/error.h"
#include "core/name_text.h"
#include "session/timing_marks.h"
#include "settings/hotkeys.h"

namespace varn {
namespace {

// A calibration point the caller should have captured before arming the handler.
constexpr const char* kIncompleteCalibration =
    "Store-name dialog capture is incomplete. Capture the dialog again.";

}  // namespace

std::string_view stage_text(NameStage stage) {
  switch (stage) {
    case NameStage::kWatch:
      return "watch";
    case NameStage::kField:
      return "field";
    case NameStage::kType:
      return "type";
    case NameStage::kOk:
      return "ok";
  }
  return "watch";
}

AutoName::AutoName(DesktopApi& desktop, Target target_, DialogCalibration calibration,
                   std::string_view name_, std::vector<int> stop_keys_, Clock clock_, bool submit_,
                   bool use_enter_)
    : d(desktop),
      target(std::move(target_)),
      cal(std::move(calibration)),
      name(name_text(name_)),
      stop_keys(std::move(stop_keys_)),
      clock(std::move(clock_)),
      submit(submit_),
      use_enter(use_enter_) {}

const Point& AutoName::point_of(const std::optional<Point>& point) const {
  if (!point) throw ValueError(kIncompleteCalibration);
  return *point;
}

bool AutoName::visible(const DialogObservation* observation) {
  return dialog_visible(d, target, cal.header, cal.sample, observation, kIncompleteCalibration);
}

bool AutoName::guard() { return !held(d, stop_keys) && visible(); }

void AutoName::reset() {
  if (!marks.empty()) reports.push(timing());
  stage = NameStage::kWatch;
  next = 0;
  hits = 0;
  done = false;
  marks.clear();
}

Json AutoName::timing() const { return timing_record("attempt", attempt, marks); }

void AutoName::type_name() {
  mark("typing_started");
  const Guard input_guard = [this] { return guard(); };
  if (d.offers(DesktopOperation::kTypeName)) {
    d.type_name(name, target.identity(), input_guard);
  } else {
    d.type_text(name, target.identity(), input_guard);
  }
  mark("typing_done");
}

void AutoName::confirmed() {
  mark("confirmed");
  done = true;
  reports.push(timing());
}

bool AutoName::tick(const DialogObservation* observation) {
  const double now = clock();
  if (done) return true;
  if (now < next) return stage != NameStage::kWatch || hits > 0;

  bool observed = false;
  if (stage == NameStage::kWatch) {
    next = now + poll_interval;
    if (!visible(observation)) {
      hits = 0;
      marks.clear();
      return false;
    }
    hits += 1;
    if (hits < 2) {
      attempt += 1;
      marks.clear();
      mark("first_seen");
      next = clock() + 0.01;
      return true;
    }
    mark("stable");
    if (!submit) {
      done = true;
      return true;
    }
    stage = NameStage::kField;
    observed = true;
  }

  // The step that has just seen the dialog twice skips the guard's second capture but still
  // honours the stop keys.
  if (held(d, stop_keys) || (!observed && !guard())) throw ValueError(kDialogChanged);

  const Guard input_guard = [this] { return guard(); };
  switch (stage) {
    case NameStage::kField:
      if (use_enter) {
        type_name();
        d.press_enter(target.identity(), input_guard);
        confirmed();
        return true;
      }
      d.click(point_of(cal.field), target.identity());
      stage = NameStage::kType;
      next = clock() + 0.05;
      return true;
    case NameStage::kType:
      type_name();
      stage = NameStage::kOk;
      next = clock() + 0.05;
      return true;
    case NameStage::kOk:
      d.click(point_of(cal.ok), target.identity());
      confirmed();
      return true;
    case NameStage::kWatch:
      break;
  }
  return true;
}

}  // namespace varn
