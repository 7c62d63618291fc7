#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "framework/foundation/CPointerSet.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const int* P(uintptr_t v) { return reinterpret_cast<const int*>(v * 8); }

// Many members crowd the probes (addresses close together, growth, erases in
// the middle of runs that wrap round the array's end): after each step the
// set answers as an ordinary set does.
TEST(PointerSet, AnswersAsAnOrderedSetThroughInsertsErasesAndGrowth) {
  std::mt19937 random(7);
  std::uniform_int_distribution<uintptr_t> address(1, 3000);
  CPointerSet<int> set;
  std::set<const int*> expected;
  for (int step = 0; step < 40000; ++step) {
    const int* p = P(address(random));
    if (random() % 3 == 0) {
      EXPECT_EQ(set.erase(p), expected.erase(p) == 1);
    } else {
      EXPECT_EQ(set.insert(p), expected.insert(p).second);
    }
    ASSERT_EQ(set.size(), expected.size());
  }
  for (uintptr_t v = 0; v <= 3001; ++v) EXPECT_EQ(set.count(P(v)), expected.count(P(v))) << v;
}

TEST(PointerSet, NullIsNeverAMemberAndClearEmpties) {
  CPointerSet<int> set;
  EXPECT_FALSE(set.contains(P(1)));
  EXPECT_FALSE(set.erase(P(1)));
  EXPECT_FALSE(set.insert(nullptr));
  EXPECT_FALSE(set.contains(nullptr));
  set.reserve(100);
  for (uintptr_t v = 1; v <= 100; ++v) EXPECT_TRUE(set.insert(P(v)));
  EXPECT_FALSE(set.insert(P(50)));
  EXPECT_EQ(set.size(), 100u);
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(P(50)));
  EXPECT_TRUE(set.insert(P(50)));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
