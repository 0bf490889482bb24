#include "settings/pickup_chat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/error.h"
#include "support/temp_dir.h"

namespace varn {

static void PrintTo(const PickupSettings& p, std::ostream* os) {
  *os << "{" << p.shortcut << ", " << p.rate << "}";
}
static void PrintTo(const ChatSettings& c, std::ostream* os) {
  *os << "{" << c.shortcut << ", " << c.interval << "}";
}

namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr char kBareFunction[] =
    "Bare function keys can toggle laptop controls. Use Alt+B for pickup instead.";
constexpr char kSpeed[] = "Pickup speed must be 1–20 presses per second.";
constexpr char kZ[] = "Z is the pickup key; choose action shortcuts without Z.";
constexpr char kSeparate[] = "Choose a pickup shortcut separate from the other action shortcuts.";
constexpr char kNumeric[] = "Use numeric seconds between messages.";
constexpr char kInterval[] = "Use 1–300 seconds between chat messages.";
constexpr char kChatToggle[] = "Choose a chat toggle shortcut.";
constexpr char kModified[] = "Use a modified shortcut without Enter, Up, Down or Z.";
constexpr char kMainKey[] = "Chat needs a different main key from the other shortcuts.";

// What a call gave: its result, or the kind and sentence of its error.
template <class T>
using Outcome = std::variant<T, std::string>;

template <class T, class F>
Outcome<T> outcome(F&& f) {
  try {
    return f();
  } catch (const ValueError& e) {
    return std::string(e.what());
  } catch (const TypeError& e) {
    return "TypeError: " + std::string(e.what());
  }
}

std::vector<Hotkey> keys(std::initializer_list<const char*> texts) {
  std::vector<Hotkey> out;
  for (const char* t : texts) out.push_back(parse_hotkey(t));
  return out;
}

TEST(PickupSettings, ChecksInOrderAndNormalises) {
  struct Case {
    const char* shortcut;
    Json rate;
    std::vector<Hotkey> others;
    bool legacy;
    Outcome<PickupSettings> expected;
  };
  const Case cases[] = {
      {"alt + b", 6, {}, false, PickupSettings{"Alt+B", 6.0}},
      {"B", "6", {}, false, PickupSettings{"B", 6.0}},
      {"f6", 6, {}, false, kBareFunction},
      {"F6", 6, {}, true, PickupSettings{"F6", 6.0}},
      {"F6", "letters", {}, false, kBareFunction},
      {"Alt+B", 1, {}, false, PickupSettings{"Alt+B", 1.0}},
      {"Alt+B", "20", {}, false, PickupSettings{"Alt+B", 20.0}},
      {"Alt+B", " 6 ", {}, false, PickupSettings{"Alt+B", 6.0}},
      {"Alt+B", "1e1", {}, false, PickupSettings{"Alt+B", 10.0}},
      {"Alt+B", true, {}, false, PickupSettings{"Alt+B", 1.0}},
      {"Alt+B", false, {}, false, kSpeed},
      {"Alt+B", 20.5, {}, false, kSpeed},
      {"Alt+B", 0.99, {}, false, kSpeed},
      {"Alt+B", "nan", {}, false, kSpeed},
      {"Alt+B", "Infinity", {}, false, kSpeed},
      {"Alt+B", nullptr, {}, false, "TypeError: Pickup speed must be a number."},
      {"Alt+B", Json::array({6}), {}, false, "TypeError: Pickup speed must be a number."},
      {"Alt+Z", 6, {}, false, kZ},
      {"Alt+B", 6, keys({"Ctrl+Alt+Z"}), false, kZ},
      {"Alt+B", 6, keys({"Ctrl+Alt+S", "Ctrl+Alt+B"}), false, kSeparate},
      {"Alt+B", 6, keys({"alt+b"}), false, kSeparate},
      {"Ctrl+Alt+B", 6, keys({"Alt+B"}), false, kSeparate},
      {"Alt+B", 6, keys({"Ctrl+B", "Ctrl+Alt+S"}), false, PickupSettings{"Alt+B", 6.0}},
      {"Ctrl+", 6, {}, false, "Use a key such as F6 or Ctrl+Alt+S, without duplicate keys."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome<PickupSettings>(
                  [&] { return pickup_settings(c.shortcut, c.rate, c.others, c.legacy); }),
              c.expected)
        << c.shortcut << " " << c.rate.dump();
  }
}

TEST(PickupSettings, ATextThatIsNoNumberGetsTheConversionsError) {
  for (const char* rate : {"", "abc", "6 presses"}) {
    const auto result = outcome<PickupSettings>([&] { return pickup_settings("Alt+B", rate, {}); });
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << rate;
    EXPECT_NE(std::get<std::string>(result), kSpeed);
    EXPECT_THAT(std::get<std::string>(result), ::testing::HasSubstr("is not a number"));
  }
}

TEST(ChatSettings, ChecksTheIntervalFirstThenTheShortcut) {
  const std::vector<std::optional<Hotkey>> actions{std::nullopt, parse_hotkey("Ctrl+Alt+S"),
                                                   parse_hotkey("Alt+B")};
  struct Case {
    Json shortcut;
    Json interval;
    Outcome<ChatSettings> expected;
  };
  const Case cases[] = {
      {"", 10, ChatSettings{"", 10.0}},
      {" \t ", "10", ChatSettings{"", 10.0}},
      {"", 0, kInterval},
      {"S", 0, kInterval},
      {"Ctrl+Shift+K", "300", ChatSettings{"Ctrl+Shift+K", 300.0}},
      {"Ctrl+Shift+K", 1, ChatSettings{"Ctrl+Shift+K", 1.0}},
      {"Ctrl+Shift+K", 300.5, kInterval},
      {"Ctrl+Shift+K", "-inf", kInterval},
      {"Ctrl+Shift+K", true, kNumeric},
      {"Ctrl+Shift+K", nullptr, "TypeError: Chat interval must be a number."},
      {5, 10, kChatToggle},
      {nullptr, 10, kChatToggle},
      {"S", 10, kModified},
      {"Ctrl+Z", 10, kModified},
      {"Alt+S", 10, kMainKey},
      {"Ctrl+Shift+B", 10, kMainKey},
      {"ctrl+k+k", 10, "Use a key such as F6 or Ctrl+Alt+S, without duplicate keys."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome<ChatSettings>([&] { return chat_settings(c.shortcut, c.interval, actions); }),
              c.expected)
        << c.shortcut.dump() << " " << c.interval.dump();
  }
  EXPECT_EQ(chat_settings("Alt+S", 10), (ChatSettings{"Alt+S", 10.0}));
}

class PickupChatFiles : public ::testing::Test {
 protected:
  std::filesystem::path pickup() const { return dir_ / "Varnlo Pickup.json"; }
  std::filesystem::path chat() const { return dir_ / "Varnlo Chat.json"; }
  TempDir dir_;
};

TEST_F(PickupChatFiles, MissingFilesGiveTheDefaults) {
  EXPECT_EQ(read_pickup_settings(pickup()), (PickupSettings{"Alt+B", 6.0}));
  EXPECT_EQ(read_chat_settings(chat()), (ChatSettings{"", 10.0}));
  EXPECT_TRUE(dir_.entries().empty());
}

TEST_F(PickupChatFiles, PickupReaderTable) {
  const PickupSettings defaults{"Alt+B", 6.0};
  struct Case {
    std::string text;
    PickupSettings expected;
  };
  const Case cases[] = {
      {R"({"shortcut": "Ctrl+Q", "rate": 12.5})", {"Ctrl+Q", 12.5}},
      {R"({"rate": "6", "shortcut": "ctrl+q"})", {"Ctrl+Q", 6.0}},
      {R"({"shortcut": "F6", "rate": 6})", {"F6", 6.0}},
      {R"({"shortcut": 7, "rate": 6})", {"7", 6.0}},
      {"\xEF\xBB\xBF{\"shortcut\": \"Ctrl+Q\", \"rate\": 3}", {"Ctrl+Q", 3.0}},
      {R"({"shortcut": "Ctrl+Q", "rate": 3, "rate": 4})", {"Ctrl+Q", 4.0}},
      {R"({"shortcut": "Alt+Z", "rate": 6})", defaults},
      {R"({"shortcut": "Ctrl+Q", "rate": 0})", defaults},
      {R"({"shortcut": "Ctrl+Q"})", defaults},
      {R"({"shortcut": "Ctrl+Q", "rate": 6, "extra": 1})", defaults},
      {R"({"shortcut": true, "rate": 6})", defaults},
      {R"({"shortcut": "Ctrl+Q", "rate": null})", defaults},
      {R"([{"shortcut": "Ctrl+Q", "rate": 6}])", defaults},
      {R"("Ctrl+Q")", defaults},
      {"{\"shortcut\": \"Ctrl+Q\", \"rate\": 6", defaults},
      {"", defaults},
  };
  for (const Case& c : cases) {
    write_file(pickup(), c.text);
    EXPECT_EQ(read_pickup_settings(pickup()), c.expected) << c.text;
    EXPECT_EQ(read_file(pickup()), c.text) << "a reader never rewrites";
  }
}

TEST_F(PickupChatFiles, ChatReaderTable) {
  const ChatSettings defaults{"", 10.0};
  struct Case {
    std::string text;
    ChatSettings expected;
  };
  const Case cases[] = {
      {R"({"shortcut": "Ctrl+Alt+S", "interval": 30})", {"Ctrl+Alt+S", 30.0}},
      {R"({"shortcut": "", "interval": "10"})", {"", 10.0}},
      {R"({"shortcut": "Ctrl+Shift+M", "interval": true})", defaults},
      {R"({"shortcut": 5, "interval": 10})", defaults},
      {R"({"shortcut": "M", "interval": 10})", defaults},
      {R"({"shortcut": "Ctrl+M", "interval": 301})", defaults},
      {R"({"shortcut": "Ctrl+M", "rate": 10})", defaults},
      {R"({"shortcut": "Ctrl+M", "interval": 10, "x": 0})", defaults},
  };
  for (const Case& c : cases) {
    write_file(chat(), c.text);
    EXPECT_EQ(read_chat_settings(chat()), c.expected) << c.text;
  }
}

TEST_F(PickupChatFiles, ReadsAFileOfExactlyTheCapButNotOneByteMore) {
  const std::string text = R"({"shortcut": "Ctrl+Q", "rate": 12.5})";
  write_file(pickup(), text + std::string(kPickupChatMaxBytes - text.size(), ' '));
  EXPECT_EQ(read_pickup_settings(pickup()), (PickupSettings{"Ctrl+Q", 12.5}));
  write_file(pickup(), text + std::string(kPickupChatMaxBytes - text.size() + 1, ' '));
  EXPECT_EQ(read_pickup_settings(pickup()), (PickupSettings{"Alt+B", 6.0}));

  const std::string chat_text = R"({"shortcut": "Ctrl+M", "interval": 20})";
  write_file(chat(), chat_text + std::string(kPickupChatMaxBytes - chat_text.size(), '\n'));
  EXPECT_EQ(read_chat_settings(chat()), (ChatSettings{"Ctrl+M", 20.0}));
  write_file(chat(), chat_text + std::string(kPickupChatMaxBytes - chat_text.size() + 1, '\n'));
  EXPECT_EQ(read_chat_settings(chat()), (ChatSettings{"", 10.0}));
}

TEST_F(PickupChatFiles, WritesTheDefaultsAsTheirGoldenBytes) {
  write_pickup_settings(pickup(), pickup_defaults());
  write_pickup_settings(chat(), chat_defaults());
  EXPECT_EQ(read_file(pickup()), "{\"shortcut\": \"Alt+B\", \"rate\": 6.0}");
  EXPECT_EQ(read_file(chat()), "{\"shortcut\": \"\", \"interval\": 10.0}");
  EXPECT_EQ(read_file(pickup()).size(), 34u);
  EXPECT_EQ(read_file(chat()).size(), 34u);
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"Varnlo Chat.json", "Varnlo Pickup.json"}));
}

TEST_F(PickupChatFiles, WhatIsWrittenReadsBack) {
  const PickupSettings p = pickup_settings("shift+f6", "12.5", {});
  const ChatSettings c = chat_settings("alt+shift+m", 300);
  write_pickup_settings(pickup(), p);
  write_pickup_settings(chat(), c);
  EXPECT_EQ(read_file(pickup()), "{\"shortcut\": \"Shift+F6\", \"rate\": 12.5}");
  EXPECT_EQ(read_pickup_settings(pickup()), p);
  EXPECT_EQ(read_chat_settings(chat()), c);
}

TEST_F(PickupChatFiles, AFailingWriteLeavesTheOldFileAndNoTemporaryFile) {
  write_pickup_settings(pickup(), pickup_defaults());
  EXPECT_THROW(write_pickup_settings(dir_ / "missing" / "Varnlo Pickup.json", pickup_defaults()),
               OsError);
  std::filesystem::create_directories(chat() / "kept");
  EXPECT_THROW(write_pickup_settings(chat(), chat_defaults()), OsError);
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"Varnlo Chat.json", "Varnlo Pickup.json"}));
  EXPECT_TRUE(std::filesystem::is_directory(chat() / "kept"));
  EXPECT_EQ(read_file(pickup()), "{\"shortcut\": \"Alt+B\", \"rate\": 6.0}");
}

}  // namespace
}  // namespace varn
