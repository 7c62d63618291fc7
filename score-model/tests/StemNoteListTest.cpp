#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <random>
#include <vector>

#include "score-model/elements/CStemNoteList.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

CNoteChunk* N(uintptr_t v) { return reinterpret_cast<CNoteChunk*>(v * 8); }

std::vector<CNoteChunk*> Items(const CStemNoteList& list) { return {list.begin(), list.end()}; }
std::vector<CNoteChunk*> Items(const std::list<CNoteChunk*>& list) { return {list.begin(), list.end()}; }

// Random insertions at every place, removals and sorts, across the move from
// the inline places to the heap and back to few notes: the list holds what a
// standard list holds after the same steps, and a copy keeps its own notes.
TEST(StemNoteList, FollowsAStandardListAcrossGrowthInsertsRemovalsAndSorts) {
  std::mt19937 random(11);
  CStemNoteList list;
  std::list<CNoteChunk*> expected;
  // Orders by the address divided by 32: several notes compare equal, so a
  // sort that is not stable shows.
  auto less = [](const CNoteChunk* a, const CNoteChunk* b) {
    return reinterpret_cast<uintptr_t>(a) / 32 < reinterpret_cast<uintptr_t>(b) / 32;
  };
  for (int step = 0; step < 3000; ++step) {
    CNoteChunk* note = N(1 + random() % 20);
    switch (random() % 6) {
      case 0:
      case 1: {
        const size_t at = expected.empty() ? 0 : random() % (expected.size() + 1);
        auto where = expected.begin();
        std::advance(where, at);
        expected.insert(where, note);
        EXPECT_EQ(*list.insert(list.begin() + at, note), note);
        break;
      }
      case 2: list.push_back(note), expected.push_back(note); break;
      case 3: list.remove(note), expected.remove(note); break;
      case 4: list.sort(less), expected.sort(less); break;
      default:
        if (expected.size() > 8) list.clear(), expected.clear();
        break;
    }
    ASSERT_EQ(Items(list), Items(expected)) << "step " << step;
    if (!expected.empty()) {
      EXPECT_EQ(list.front(), expected.front());
      EXPECT_EQ(list.back(), expected.back());
    }
  }
  const CStemNoteList copy = list;
  list.push_back(N(99));
  EXPECT_EQ(Items(copy), Items(expected));
  list = copy;
  EXPECT_TRUE(list == copy);
  list.remove_if([](const CNoteChunk*) { return true; });
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Items(copy), Items(expected));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
