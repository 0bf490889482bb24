// SendInput of the simulated desktop: validation, partial acceptance, privilege, the input log
// and what the events do to keys and cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/sim/world.h"

namespace varn::sim {
namespace {

using win32::HWND;
using win32::Input;
using win32::make_keyboard_input;
using win32::make_mouse_input;

constexpr int kSize = sizeof(Input);

class WorldInput : public ::testing::Test {
 protected:
  void SetUp() override {
    game = world.create_window({.pid = 100, .title = u"MapleStory", .rect = {0, 0, 800, 600}});
    world.set_foreground(game);
    world.set_cursor({40, 50});
  }

  World world;
  win32::User32& user32 = world.user32();
  HWND game;
};

TEST(InputRecords, BuildersLeaveEveryOtherByteZero) {
  const Input key = make_keyboard_input(0x1C, win32::KEYEVENTF_SCANCODE | win32::KEYEVENTF_KEYUP);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&key);
  for (std::size_t i = 0; i < sizeof key; ++i) {
    const bool named = i == 0 || i == 10 || i == 11 || i == 12;  // type, scan, flags (low byte)
    if (!named) {
      EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
  }
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(key.payload.keyboard.scan, 0x1C);
  EXPECT_EQ(key.payload.keyboard.flags, 10u);
  const Input down = make_mouse_input(win32::MOUSEEVENTF_LEFTDOWN);
  EXPECT_EQ(down.type, 0u);
  EXPECT_EQ(down.payload.mouse.flags, 2u);
}

TEST_F(WorldInput, MalformedRecordsRefuseTheWholeCall) {
  struct Case {
    const char* what;
    std::function<void(Input&)> spoil;
  } cases[] = {
      {"padding after the type", [](Input& in) { reinterpret_cast<std::uint8_t*>(&in)[5] = 1; }},
      {"keyboard padding", [](Input& in) { reinterpret_cast<std::uint8_t*>(&in)[8 + 13] = 1; }},
      {"union tail of a keyboard record",
       [](Input& in) { reinterpret_cast<std::uint8_t*>(&in)[8 + 30] = 1; }},
      {"time", [](Input& in) { in.payload.keyboard.time = 5; }},
      {"extra", [](Input& in) { in.payload.keyboard.extra = 9; }},
      {"unknown flag", [](Input& in) { in.payload.keyboard.flags |= 0x10; }},
      {"unicode with a virtual key",
       [](Input& in) { in.payload.keyboard.flags = 4, in.payload.keyboard.vk = 0x41; }},
      {"no key", [](Input& in) { in.payload.keyboard.flags = 0; }},
      {"hardware record", [](Input& in) { in.type = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.clear_misuses();
    Input batch[2] = {make_keyboard_input(30, 8), make_keyboard_input(30, 10)};
    c.spoil(batch[1]);
    world.set_last_error(0);
    EXPECT_EQ(user32.SendInput(2, batch, kSize), 0u);
    EXPECT_EQ(world.last_error(), win32::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(world.misuses().size(), 1u);
    EXPECT_TRUE(world.input_log().empty()) << "not even the sound first record goes in";
  }

  const Input ok = make_mouse_input(win32::MOUSEEVENTF_LEFTDOWN);
  EXPECT_EQ(user32.SendInput(1, &ok, 28), 0u) << "the 32-bit record size";
  EXPECT_EQ(user32.SendInput(0, &ok, kSize), 0u);
  EXPECT_TRUE(world.input_log().empty());
  Input mouse = make_mouse_input(win32::MOUSEEVENTF_LEFTDOWN);
  mouse.payload.mouse.dx = 5;
  EXPECT_EQ(user32.SendInput(1, &mouse, kSize), 0u) << "coordinates without a move flag";
}

TEST_F(WorldInput, LogRecordsForegroundAndCursorAtEachEvent) {
  // The game reacts to the button-down by giving the focus away.
  const HWND popup = world.create_window({.pid = 300, .rect = {0, 0, 10, 10}});
  world.set_foreground(game);
  world.on_input([&](const InputEvent& e) {
    if (e.input.payload.mouse.flags == win32::MOUSEEVENTF_LEFTDOWN) world.set_foreground(popup);
  });
  const Input batch[2] = {make_mouse_input(win32::MOUSEEVENTF_LEFTDOWN),
                          make_mouse_input(win32::MOUSEEVENTF_LEFTUP)};
  ASSERT_EQ(user32.SendInput(2, batch, kSize), 2u);
  const auto log = world.input_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].foreground, game);
  EXPECT_EQ(log[1].foreground, popup);
  EXPECT_EQ(log[0].cursor, (win32::POINT{40, 50}));
  EXPECT_EQ(std::memcmp(&log[1].input, &batch[1], kSize), 0);
  EXPECT_EQ(log[0].call, log[1].call);
  EXPECT_EQ(world.calls("SendInput").back().index, log[0].call);
}

TEST_F(WorldInput, PartialAcceptanceAndRefusal) {
  const Input batch[4] = {make_keyboard_input(u'a', 4), make_keyboard_input(u'a', 6),
                          make_keyboard_input(u'b', 4), make_keyboard_input(u'b', 6)};
  struct Case {
    std::int64_t injected;
    win32::UINT result;
  } cases[] = {{3, 3}, {1, 1}, {0, 0}, {4, 4}, {9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.injected);
    world.clear_input_log();
    world.fail("SendInput", {.result = c.injected});
    EXPECT_EQ(user32.SendInput(4, batch, kSize), c.result);
    const auto log = world.input_log();
    ASSERT_EQ(log.size(), c.result);
    for (std::size_t i = 0; i < log.size(); ++i) {
      EXPECT_EQ(log[i].input.payload.keyboard.scan, batch[i].payload.keyboard.scan);
      EXPECT_EQ(log[i].input.payload.keyboard.flags, batch[i].payload.keyboard.flags);
    }
  }
  EXPECT_EQ(user32.SendInput(4, batch, kSize), 4u) << "the failure was for one call";
}

TEST_F(WorldInput, HigherPrivilegeWindowInFrontSwallowsInputSilently) {
  world.set_elevated(game, true);
  const Input down = make_mouse_input(win32::MOUSEEVENTF_LEFTDOWN);
  world.set_last_error(0);
  EXPECT_EQ(user32.SendInput(1, &down, kSize), 0u);
  EXPECT_EQ(world.last_error(), 0u) << "no error code tells why";
  EXPECT_TRUE(world.input_log().empty());
  EXPECT_FALSE(world.key_down(win32::VK_LBUTTON));

  world.set_locked(true);
  world.set_elevated(game, false);
  EXPECT_EQ(user32.SendInput(1, &down, kSize), 0u);
  EXPECT_EQ(world.last_error(), win32::ERROR_ACCESS_DENIED);
}

TEST_F(WorldInput, EventsMoveKeysAndTheCursor) {
  struct Case {
    Input event;
    int vk;
    bool down;
  } cases[] = {
      {make_keyboard_input(29, 8), win32::VK_CONTROL, true},  // left Ctrl by scan code
      {make_keyboard_input(29, 10), win32::VK_CONTROL, false},
      {make_keyboard_input(44, 8), 'Z', true},
      {make_keyboard_input(72, 9), win32::VK_UP, true},  // extended: the arrow
      {make_keyboard_input(72, 8), 0x68, true},          // plain: keypad 8
      {make_keyboard_input(28, 8), win32::VK_RETURN, true},
      {make_mouse_input(win32::MOUSEEVENTF_LEFTDOWN), win32::VK_LBUTTON, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    ASSERT_EQ(user32.SendInput(1, &c.event, kSize), 1u);
    EXPECT_EQ(world.key_down(c.vk), c.down);
  }
  EXPECT_EQ(world.keys_held_by_input(),
            (std::vector<int>{win32::VK_LBUTTON, win32::VK_RETURN, win32::VK_UP, 'Z', 0x68}));

  // A Unicode event presses no key; a relative move moves the cursor.
  const Input unicode = make_keyboard_input(u'é', win32::KEYEVENTF_UNICODE);
  ASSERT_EQ(user32.SendInput(1, &unicode, kSize), 1u);
  EXPECT_EQ(world.keys_held_by_input().size(), 5u);
  Input move = make_mouse_input(win32::MOUSEEVENTF_MOVE);
  move.payload.mouse.dx = 10;
  move.payload.mouse.dy = -5;
  ASSERT_EQ(user32.SendInput(1, &move, kSize), 1u);
  EXPECT_EQ(world.cursor(), (win32::POINT{50, 45}));

  // The user's own key-up releases a key the program held.
  world.set_key('Z', false);
  EXPECT_EQ(world.keys_held_by_input().size(), 4u);
}

}  // namespace
}  // namespace varn::sim
