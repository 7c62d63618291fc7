#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

#include "score-model/structure/CListNodePool.h"

namespace {

using IntList = CPooledList<long>;

// The addresses of every node the lists hold: a node the pool handed out
// twice shows as a repeated address.
void ExpectDistinctNodes(const std::vector<const IntList*>& lists) {
  std::set<const long*> seen;
  size_t count = 0;
  for (const IntList* list : lists)
    for (const long& value : *list) {
      seen.insert(&value);
      ++count;
    }
  EXPECT_EQ(seen.size(), count);
}

IntList Numbered(long first, long count) {
  IntList list;
  for (long i = 0; i < count; ++i) list.push_back(first + i);
  return list;
}

std::vector<long> Values(const IntList& list) { return {list.begin(), list.end()}; }

std::vector<long> Range(long first, long count) {
  std::vector<long> values(count);
  std::iota(values.begin(), values.end(), first);
  return values;
}

// Nodes spliced between lists belong to the list they land in: each list then
// gives them back as it ends, in whichever order the lists end, and the nodes
// taken afterwards hold their values while the others live.
TEST(ListNodePool, SplicedNodesOutliveTheListTheyCameFrom) {
  auto a = std::make_unique<IntList>(Numbered(0, 5));
  auto b = std::make_unique<IntList>(Numbered(100, 3));
  auto c = std::make_unique<IntList>();

  b->splice(std::next(b->begin()), *a, std::next(a->begin()), std::prev(a->end()));  // 1, 2, 3
  c->splice(c->end(), *a);                                                            // 0, 4
  c->splice(c->begin(), *b, std::prev(b->end()));                                     // 102
  IntList moved = std::move(*b);
  a->swap(*c);

  EXPECT_EQ(Values(*a), (std::vector<long>{102, 0, 4}));
  EXPECT_EQ(Values(moved), (std::vector<long>{100, 1, 2, 3, 101}));
  EXPECT_TRUE(b->empty());
  EXPECT_TRUE(c->empty());

  b.reset();
  c.reset();
  IntList later = Numbered(500, 4);
  a.reset();
  IntList last = Numbered(600, 6);
  EXPECT_EQ(Values(moved), (std::vector<long>{100, 1, 2, 3, 101}));
  EXPECT_EQ(Values(later), Range(500, 4));
  EXPECT_EQ(Values(last), Range(600, 6));
  ExpectDistinctNodes({&moved, &later, &last});
}

// Many lists over several blocks, half ended in a scattered order and others
// made in their place: the free nodes and the fresh ones never meet a live
// node.
TEST(ListNodePool, ListsEndedAmongManyOthersGiveNodesBackOnce) {
  const size_t perBlock = CListNodePool::kBlockBytes / (3 * sizeof(long));  // two links and the value
  std::vector<std::unique_ptr<IntList>> lists;
  for (long i = 0; i < 600; ++i) lists.push_back(std::make_unique<IntList>(Numbered(i * 1000, 1 + i % 37)));
  for (size_t i = 0; i < lists.size(); i += 2) lists[(i * 7) % lists.size()].reset();
  for (long i = 600; i < 900; ++i) lists.push_back(std::make_unique<IntList>(Numbered(i * 1000, 1 + i % 53)));

  std::vector<const IntList*> live;
  size_t nodes = 0;
  for (size_t i = 0; i < lists.size(); ++i) {
    if (!lists[i]) continue;
    EXPECT_EQ(Values(*lists[i]), Range(long(i) * 1000, 1 + long(i) % (i < 600 ? 37 : 53))) << i;
    live.push_back(lists[i].get());
    nodes += lists[i]->size();
  }
  EXPECT_GT(nodes, perBlock);  // the lists took more than one block
  ExpectDistinctNodes(live);
}

// A list made on one thread and ended on another: its nodes join the ending
// thread's free list and serve it, and a thread that ends hands its free nodes
// to the threads that come after it.
TEST(ListNodePool, NodesMoveBetweenThreads) {
  std::vector<IntList> made;
  std::thread maker([&] {
    for (long i = 0; i < 50; ++i) made.push_back(Numbered(i * 100, 40));
  });
  maker.join();
  for (long i = 0; i < 50; ++i) EXPECT_EQ(Values(made[i]), Range(i * 100, 40));

  std::set<const long*> freedByEnder;
  std::thread ender([&] {
    for (const IntList& list : made)
      for (const long& value : list) freedByEnder.insert(&value);
    made.clear();
    // The ending thread takes nodes from what it freed while the rest stay free.
    IntList reused = Numbered(7, 10);
    EXPECT_EQ(Values(reused), Range(7, 10));
    for (const long& value : reused) EXPECT_EQ(freedByEnder.count(&value), 1u);
  });
  ender.join();

  std::thread after([&] {
    IntList next = Numbered(0, 100);
    EXPECT_EQ(Values(next), Range(0, 100));
    EXPECT_EQ(freedByEnder.count(&next.front()), 1u) << "the ended thread's free nodes went to the shared stock";
  });
  after.join();
}

}  // namespace
