// A GoogleMock DesktopApi for the tests of the layers above the desktop. By default it offers
// every optional operation; set `offered` to leave some out. delegate_to makes every call go to
// a real desktop, so a test can leave an operation out (or watch one) and keep everything else
// real.
//
//   testing::NiceMock<MockDesktop> desktop;
//   EXPECT_CALL(desktop, foreground()).WillRepeatedly(Return(target));
//   desktop.offered.erase(DesktopOperation::kTypeName);
//
//   testing::NiceMock<MockDesktop> partial;
//   partial.delegate_to(screen.desktop);                 // the real Desktop over a sim::World
//   partial.offered.erase(DesktopOperation::kRegion);    // ... that captures no regions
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

  // Every call, unless a test says otherwise, is answered by `real`, which must outlive the mock.
  void delegate_to(DesktopApi& real) {
    ON_CALL(*this, identity).WillByDefault([&real](WindowHandle h) { return real.identity(h); });
    ON_CALL(*this, foreground).WillByDefault([&real] { return real.foreground(); });
    ON_CALL(*this, title).WillByDefault([&real](WindowHandle h) { return real.title(h); });
    ON_CALL(*this, rect).WillByDefault([&real](WindowHandle h) { return real.rect(h); });
    ON_CALL(*this, cursor).WillByDefault([&real] { return real.cursor(); });
    ON_CALL(*this, owner).WillByDefault([&real](Point p) { return real.owner(p); });
    ON_CALL(*this, pressed).WillByDefault([&real](int key) { return real.pressed(key); });
    ON_CALL(*this, activate).WillByDefault([&real](const WindowIdentity& w) {
      return real.activate(w);
    });
    ON_CALL(*this, set_precise_timing).WillByDefault([&real](bool on) {
      return real.set_precise_timing(on);
    });
    ON_CALL(*this, click).WillByDefault([&real](Point p, const WindowIdentity& w) {
      real.click(p, w);
    });
    ON_CALL(*this, patch).WillByDefault([&real](Point p) { return real.patch(p); });
    ON_CALL(*this, type_text)
        .WillByDefault([&real](std::string_view t, const WindowIdentity& w, const Guard& g) {
          real.type_text(t, w, g);
        });
    ON_CALL(*this, type_name)
        .WillByDefault([&real](std::string_view t, const WindowIdentity& w, const Guard& g) {
          real.type_name(t, w, g);
        });
    ON_CALL(*this, press_enter).WillByDefault([&real](const WindowIdentity& w, const Guard& g) {
      real.press_enter(w, g);
    });
    ON_CALL(*this, press_scans)
        .WillByDefault([&real](const std::vector<std::uint16_t>& s, const WindowIdentity& w,
                               const Guard& g) { real.press_scans(s, w, g); });
    ON_CALL(*this, chat_key)
        .WillByDefault([&real](std::string_view k, const WindowIdentity& w, const Guard& g) {
          real.chat_key(k, w, g);
        });
    ON_CALL(*this, pickup_key)
        .WillByDefault([&real](bool down, const WindowIdentity& w, const Guard& g) {
          real.pickup_key(down, w, g);
        });
    ON_CALL(*this, frame).WillByDefault([&real](const WindowIdentity& w) { return real.frame(w); });
    ON_CALL(*this, closure_capture).WillByDefault([&real](int l, int t, int w, int h) {
      return real.closure_capture(l, t, w, h);
    });
    ON_CALL(*this, region).WillByDefault([&real](int l, int t, int w, int h) {
      return real.region(l, t, w, h);
    });
  }
};

class MockClosureCapture : public ClosureCapture {
 public:
  MOCK_METHOD(ScreenFrame, read, (), (override));
  MOCK_METHOD(void, close, (), (override));
};

}  // namespace varn::testing
