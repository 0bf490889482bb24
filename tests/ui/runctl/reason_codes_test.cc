// The diagnostic code of every stop, refusal and update text the window writes into a run event,
// taken from where the program defines it: a sentence reworded so that its code changes fails
// here.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "automations/close_reopen.h"
#include "automations/relist_loop.h"
#include "automations/sale_dialog.h"
#include "desktop/desktop.h"
#include "health/diagnostic_code.h"
#include "session/auto_name.h"
#include "session/auto_retry.h"
#include "session/click_session.h"
#include "support/ui/runctl/update_fakes.h"
#include "ui/runctl/mode_starts.h"
#include "ui/runctl/shortcut_poll.h"
#include "ui/runctl/update_jobs.h"
#include "ui/runctl/window_close.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

struct Reason {
  std::string_view text;
  std::string_view code;
};

void expect_codes(const std::vector<Reason>& reasons) {
  for (const Reason& r : reasons) EXPECT_EQ(diagnostic_code(r.text), r.code) << r.text;
}

TEST(ReasonCodes, StopsOfTheClickSessionAndItsDialogHandlers) {
  expect_codes({
      {ClickSession::kDefaultStopReason, "user_stop"},
      {ClickSession::kStoreVerifiedReason, "store_verified"},
      {session_text::kNotConfirmed, "store_not_verified"},
      {session_text::kTimeLimit, "time_limit"},
      {session_text::kNotFocused, "focus_lost"},
      {session_text::kWindowMoved, "capture_layout_changed"},
      {session_text::kPermitCovered, "window_covered"},
      {session_text::kLateSecondClick, "other"},
      {session_text::kDetectOnly, "other"},
      {session_text::kModifierDuringMessage, "other"},
      {kNoTargetMessage, "other"},
      {AutoRetry::kStillVisible, "retry_not_dismissed"},
      {AutoRetry::kLimitReached, "retry_limit"},
      {AutoRetry::kRetryStopped, "dialog_changed"},
      {AutoName::kDialogChanged, "dialog_changed"},
  });
}

TEST(ReasonCodes, StopsOfTheDesktopsInput) {
  expect_codes({
      {desktop_text::kGameClosed, "permit_not_captured"},
      {desktop_text::kClickCovered, "focus_lost"},
      {desktop_text::kTypingStopped, "dialog_changed"},
      {desktop_text::kEnterStopped, "dialog_changed"},
      {desktop_text::kKeyboardStopped, "focus_lost"},
      {desktop_text::kChatStopped, "focus_lost"},
      {desktop_text::kPickupStopped, "focus_lost"},
      {desktop_text::kFrameUnfocused, "focus_lost"},
      {desktop_text::kFrameFocusLost, "focus_lost"},
      {desktop_text::kMouseRejected, "other"},
      {desktop_text::kTypingRejected, "other"},
      {desktop_text::kFrameSize, "other"},
  });
}

TEST(ReasonCodes, StopsOfTheRelistingLoopAndCloseAndReopen) {
  expect_codes({
      {relist_text::kStoppedByUser, "user_stop"},
      {relist_text::kOpenCovered, "window_covered"},
      {relist_text::kControlCovered, "window_covered"},
      {relist_text::kStoreMoved, "capture_layout_changed"},
      {relist_text::kItemMissing, "item_changed"},
      {relist_text::kItemChanged, "item_changed"},
      {relist_text::kFieldChanged, "sale_dialog_changed"},
      {relist_text::kMovedBeforeConfirm, "sale_dialog_changed"},
      {relist_text::kReadback, "sale_values_mismatch"},
      {relist_text::kUnknownAfterListing, "unknown_dialog"},
      {relist_text::kUnknownWhileWatching, "unknown_dialog"},
      {relist_text::kSaleChanged, "other"},
      {relist_text::kLateClick, "other"},
      {relist_text::kGoneUnverified, "other"},
      {kNoSaleDialogMessage, "sale_dialog_not_found"},
      {kSaleBundleMessage, "bundle_unsupported"},
      {close_reopen_text::kFocusChanged, "focus_lost"},
      {close_reopen_text::kPermitCovered, "window_covered"},
      {close_reopen_text::kEmergencyStop, "other"},
      {close_reopen_text::kNotClosed, "other"},
  });
}

TEST(ReasonCodes, RefusedStartsAndTheClose) {
  expect_codes({
      {setup_text::kNameNotCaptured, "name_not_captured"},
      {setup_text::kNameMessageMissing, "name_not_captured"},
      {setup_text::kRetryMessageMissing, "retry_not_captured"},
      {setup_text::kKeepTryingNeedsRetry, "retry_not_enabled"},
      {setup_text::kPermitUnfocused, "focus_lost"},
      {setup_text::kDetectedCovered, "window_covered"},
      {setup_text::kDetectionChanged, "dialog_changed"},
      {setup_text::kGameClosed, "permit_not_captured"},
      {setup_text::kReopenNeedsPermit, "other"},
      {setup_text::kRelistingSetupFailed, "other"},
      {kApplicationErrorReason, "other"},
      {kLoopUnfocusedText, "focus_lost"},
      {kReopenUnfocusedText, "focus_lost"},
      {kPickupFocusText, "focus_lost"},
      {kChatFocusText, "focus_lost"},
      {kLoopNoTargetText, "other"},
      {kReopenBusyText, "other"},
      {kClosedByUserReason, "app_closed"},
  });
}

TEST(ReasonCodes, UpdateTexts) {
  expect_codes({
      {kUpdateBlockText, "update_required"},
      {kFinishUpdatingText, "other"},
      {kUpdateFailedHint, "other"},
      {kPumpFailedHint, "other"},
  });
  // The stop of a run when a check finds a newer release, as the update jobs word it.
  varn::testing::UpdateRig rig;
  rig.jobs.require_update(varn::testing::release("1.20.0"));
  std::vector<std::string> stops;
  for (const std::string& call : rig.take_calls()) {
    if (call.starts_with("stop_session ")) stops.push_back(call.substr(13));
  }
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_NE(stops[0].find("1.20.0"), std::string::npos) << stops[0];
  EXPECT_EQ(diagnostic_code(stops[0]), "update_required") << stops[0];
}

}  // namespace
}  // namespace varn::ui
