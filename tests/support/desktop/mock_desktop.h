// A GoogleMock DesktopApi for the tests of the layers above the desktop. By default it offers
// every optional operation; set `offered` to leave some out.
//
//   testing::NiceMock<MockDesktop> desktop;
//   EXPECT_CALL(desktop, foreground()).WillRepeatedly(Return(target));
//   desktop.offered.erase(DesktopOperation::kTypeName);
#pragma once

#include <gmock/gmock.h>

#include <set>

#include "desktop/desktop_api.h"

namespace varn::testing {

class MockDesktop : public DesktopApi {
 public:
  std::set<DesktopOperation> offered = {
      DesktopOperation::kTypeName, DesktopOperation::kSetPreciseTiming,
      DesktopOperation::kClosureCapture, DesktopOperation::kRegion};

  bool offers(DesktopOperation operation) const override { return offered.count(operation) > 0; }

  MOCK_METHOD(std::optional<WindowIdentity>, identity, (WindowHandle), (override));
  MOCK_METHOD(std::optional<WindowIdentity>, foreground, (), (override));
  MOCK_METHOD(std::string, title, (WindowHandle), (override));
  MOCK_METHOD(WindowRect, rect, (WindowHandle), (override));
  MOCK_METHOD(Point, cursor, (), (override));
  MOCK_METHOD(std::optional<WindowIdentity>, owner, (Point), (override));
  MOCK_METHOD(bool, pressed, (int), (override));
  MOCK_METHOD(bool, activate, (const WindowIdentity&), (override));
  MOCK_METHOD(bool, set_precise_timing, (bool), (override));
  MOCK_METHOD(void, click, (Point, const WindowIdentity&), (override));
  MOCK_METHOD(PatchSample, patch, (Point), (override));
  MOCK_METHOD(void, type_text, (std::string_view, const WindowIdentity&, const Guard&), (override));
  MOCK_METHOD(void, type_name, (std::string_view, const WindowIdentity&, const Guard&), (override));
  MOCK_METHOD(void, press_enter, (const WindowIdentity&, const Guard&), (override));
  MOCK_METHOD(void, press_scans,
              (const std::vector<std::uint16_t>&, const WindowIdentity&, const Guard&), (override));
  MOCK_METHOD(void, chat_key, (std::string_view, const WindowIdentity&, const Guard&), (override));
  MOCK_METHOD(void, pickup_key, (bool, const WindowIdentity&, const Guard&), (override));
  MOCK_METHOD(ScreenFrame, frame, (const WindowIdentity&), (override));
  MOCK_METHOD(std::unique_ptr<ClosureCapture>, closure_capture, (int, int, int, int), (override));
  MOCK_METHOD(ScreenFrame, region, (int, int, int, int), (override));
};

class MockClosureCapture : public ClosureCapture {
 public:
  MOCK_METHOD(ScreenFrame, read, (), (override));
  MOCK_METHOD(void, close, (), (override));
};

}  // namespace varn::testing
