#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/bounded_queue.h"
#include "session/ordered_marks.h"

namespace varn {
namespace {

using ::testing::ElementsAre;

TEST(BoundedQueueTest, DropsTheOldestWhenFullAndKeepsOrderAcrossTheWrap) {
  BoundedQueue<int, 3> queue;
  for (int i = 1; i <= 5; ++i) queue.push(i);
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_THAT(std::vector<int>(queue.begin(), queue.end()), ElementsAre(3, 4, 5));
  queue.pop_front();
  queue.push(6);
  queue.push(7);
  EXPECT_THAT(std::vector<int>(queue.begin(), queue.end()), ElementsAre(5, 6, 7));
  EXPECT_EQ(queue.front(), 5);
  EXPECT_EQ(queue.back(), 7);
  queue.clear();
  EXPECT_TRUE(queue.empty());
  queue.push(8);
  EXPECT_THAT(std::vector<int>(queue.begin(), queue.end()), ElementsAre(8));
}

TEST(OrderedMarksTest, ReplacedValueKeepsItsPlace) {
  Marks marks;
  marks.set("first_seen", 1.0);
  marks.set("stable", 2.0);
  marks.set("first_seen", 3.0);
  EXPECT_FALSE(marks.set_if_absent("stable", 9.0));
  EXPECT_TRUE(marks.set_if_absent("confirmed", 4.0));
  std::vector<std::string> names;
  std::vector<double> values;
  for (const auto& [name, value] : marks) {
    names.push_back(name);
    values.push_back(value);
  }
  EXPECT_THAT(names, ElementsAre("first_seen", "stable", "confirmed"));
  EXPECT_THAT(values, ElementsAre(3.0, 2.0, 4.0));
  EXPECT_EQ(marks.get("missing"), std::nullopt);
}

}  // namespace
}  // namespace varn
