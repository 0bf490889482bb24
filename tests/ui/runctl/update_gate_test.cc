#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <compare>
#include <string>

#include "core/error.h"
#include "support/ui/runctl/update_fakes.h"
#include "ui/runctl/update_jobs.h"

namespace varn::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::varn::testing::release;
using ::varn::testing::UpdateRig;

TEST(CompareVersions, PartsCompareAsNumbersAndAPrefixIsLower) {
  struct Case {
    const char* a;
    const char* b;
    std::strong_ordering order;
  };
  const Case cases[] = {
      {"1.10.0", "1.9.9", std::strong_ordering::greater},
      {"1.2", "1.2.0", std::strong_ordering::less},
      {"1.2.0", "1.2", std::strong_ordering::greater},
      {"1.19.22", "1.19.22", std::strong_ordering::equal},
      {"01.2.3", "1.2.3", std::strong_ordering::equal},
      {"1.20.0", "1.19.9", std::strong_ordering::greater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(compare_versions(c.a, c.b), c.order);
  }
  for (const char* bad : {"", "1..2", "1.2.", "1.x.3", "-1.2.3", "99999999999999999999.1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(compare_versions(bad, "1.0.0"), ValueError);
  }
}

const std::string kRequired20 = "Update required: Varnlo 1.20.0. Install and restart to continue.";

std::vector<std::string> required_calls(const std::string& message) {
  return {"stop_session " + message, "stop",           "hint " + message,
          "update_hint " + message,  "install normal", "show_updates_page",
          "reveal_update_panel"};
}

TEST(RequireUpdate, StopsShowsAndHoldsACopy) {
  UpdateRig rig;
  Json manifest = release("1.20.0");
  rig.jobs.require_update(manifest);
  manifest["version"] = "9.9.9";
  EXPECT_EQ(rig.take_calls(), required_calls(kRequired20));
  EXPECT_TRUE(rig.state.update_required);
  EXPECT_EQ(rig.state.update_manifest, release("1.20.0"));
  EXPECT_EQ(rig.jobs.run_block_reason(), kUpdateBlockText);
}

TEST(RequireUpdate, ALowerReleaseIsIgnoredAnEqualOneReappliedAHigherOneReplaces) {
  UpdateRig rig;
  rig.jobs.require_update(release("1.20.0"));
  rig.take_calls();

  rig.jobs.require_update(release("1.19.9"));
  EXPECT_THAT(rig.take_calls(), IsEmpty());
  rig.jobs.require_update(release("1.20"));  // a prefix is lower
  EXPECT_THAT(rig.take_calls(), IsEmpty());
  EXPECT_EQ(rig.state.update_manifest, release("1.20.0"));

  Json again = release("1.20.0");
  again["url"] = "https://updates.example/v2";
  rig.jobs.require_update(again);
  EXPECT_EQ(rig.take_calls(), required_calls(kRequired20));
  EXPECT_EQ(rig.state.update_manifest, again);

  rig.jobs.require_update(release("1.100.0"));
  EXPECT_EQ(rig.take_calls(),
            required_calls("Update required: Varnlo 1.100.0. Install and restart to continue."));
}

TEST(RequireUpdate, IgnoredWhileInstallingAndAfterAnInstall) {
  for (bool installing : {true, false}) {
    SCOPED_TRACE(installing ? "installing" : "installed");
    UpdateRig rig;
    rig.state.update_manifest = release("1.20.0");
    rig.state.update_required = true;
    (installing ? rig.state.update_busy : rig.state.restart_required) = true;
    rig.jobs.require_update(release("1.21.0"));
    EXPECT_THAT(rig.take_calls(), IsEmpty());
    EXPECT_EQ(rig.state.update_manifest, release("1.20.0"));
  }
}

TEST(RunBlockReason, FollowsTheFlagsInItsFixedOrder) {
  struct Case {
    const char* state;
    bool required, busy, restart;
    std::string_view reason;
  };
  const Case cases[] = {
      {"current", false, false, false, ""},
      {"required", true, false, false, kUpdateBlockText},
      {"installing", true, true, false, kUpdateBlockText},
      {"installed, restart pending", true, false, true, kUpdateBlockText},
      {"busy without a required release", false, true, false, kFinishUpdatingText},
      {"restart pending without a required release", false, false, true, kFinishUpdatingText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    UpdateRig rig;
    rig.state.update_required = c.required;
    rig.state.update_busy = c.busy;
    rig.state.restart_required = c.restart;
    EXPECT_EQ(rig.jobs.run_block_reason(), c.reason);
  }
}

}  // namespace
}  // namespace varn::ui
