// The intrusive list of bars and measures, re-sorting one element, and the
// marks of the MIDI objects.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "midi/model/CLinkedList.h"
#include "midi/model/ReSortElement.h"
#include "midi/model/tests/MidiTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// An item that counts its deletions.
class Item : public CMidiObject, public ILinkedItem {
 public:
  Item(int value, int* deleted) : m_nValue(value), m_pDeleted(deleted) {}
  ~Item() override { ++*m_pDeleted; }
  int m_nValue;
  int* m_pDeleted;
};

std::vector<int> Values(const CLinkedList<Item*>& list) {
  std::vector<int> values;
  for (Item* item = list.GetHead(); item != nullptr; item = CLinkedList<Item*>::GetNext(item))
    values.push_back(item->m_nValue);
  // The backward links agree with the forward ones.
  std::vector<int> backwards;
  for (Item* item = list.GetTail(); item != nullptr; item = CLinkedList<Item*>::GetPrev(item))
    backwards.insert(backwards.begin(), item->m_nValue);
  EXPECT_EQ(values, backwards);
  EXPECT_EQ(static_cast<int>(values.size()), list.GetCount());
  return values;
}

}  // namespace

TEST(LinkedList, InsertsAtPositionsAndAppendsOutsideThem) {
  int deleted = 0;
  CLinkedList<Item*> list;
  list.InsertAt(0, new Item(1, &deleted));  // empty list: head and tail
  EXPECT_EQ(list.GetHead(), list.GetTail());
  list.InsertAt(1, new Item(3, &deleted));   // index = count appends
  list.InsertAt(-1, new Item(4, &deleted));  // negative appends
  list.InsertAt(1, new Item(2, &deleted));   // before the item at 1
  list.InsertAt(0, new Item(0, &deleted));   // new head
  list.InsertAt(99, new Item(5, &deleted));
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(list.GetAt(3)->m_nValue, 3);
  EXPECT_EQ(list.GetAt(6), nullptr);
  list.Clear(true);
  EXPECT_EQ(deleted, 6);
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.GetTail(), nullptr);
}

TEST(LinkedList, RemoveAnswersTheFollowerAndDeletesOnlyWhenTold) {
  int deleted = 0;
  CLinkedList<Item*> list;
  Item* items[4];
  for (int i = 0; i < 4; ++i) items[i] = list.InsertAt(-1, new Item(i, &deleted));

  EXPECT_EQ(list.Remove(items[0], false), items[1]);  // head: the new head follows
  EXPECT_EQ(items[0]->GetNextItem(), nullptr);
  EXPECT_EQ(list.Remove(items[3], true), nullptr);    // tail
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(list.Remove(items[1], false), items[2]);  // middle of what is left
  EXPECT_EQ(Values(list), std::vector<int>{2});
  delete items[0];
  delete items[1];
  list.Clear(false);
  EXPECT_EQ(deleted, 3);
  delete items[2];
}

TEST(ReSortElement, MovesTheOneElementToItsPlace) {
  struct Case {
    std::vector<int> values;
    int element;  // position of the unsorted element
    std::vector<int> sorted;
  };
  const Case cases[] = {
      {{3, 1, 2, 5}, 0, {1, 2, 3, 5}},  // forward from the front
      {{1, 3, 5, 2}, 3, {1, 2, 3, 5}},  // backward from the end
      {{2, 3, 1}, 2, {1, 2, 3}},        // to the very front
      {{1, 2, 2, 3}, 1, {1, 2, 2, 3}},  // equal neighbours: stays
      {{4}, 0, {4}},
  };
  for (const Case& c : cases) {
    std::list<int> list(c.values.begin(), c.values.end());
    auto element = std::next(list.begin(), c.element);
    ReSortElement(list.begin(), list.end(), element, [](int a, int b) { return a < b; });
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), c.sorted) << "case " << &c - cases;
  }
}

TEST(ReSortElement, KeepsEqualElementsInTheirOrder) {
  // Pairs compared by their first value only: the moved element stops in
  // front of the first equal one it meets and the others keep their order.
  using Pair = std::pair<int, char>;
  std::list<Pair> list{{2, 'x'}, {1, 'a'}, {2, 'b'}, {3, 'c'}};
  ReSortElement(list.begin(), list.end(), list.begin(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
  EXPECT_EQ(std::vector<Pair>(list.begin(), list.end()), (std::vector<Pair>{{1, 'a'}, {2, 'x'}, {2, 'b'}, {3, 'c'}}));
  ReSortElement(list.begin(), list.end(), list.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
  EXPECT_EQ(list.front().second, 'a');
}

TEST(MidiObject, MarksAndCopyFromSelection) {
  CMidiObject object(7);
  EXPECT_EQ(CMidiObject().GetID(), MIDI_NO_ID);
  EXPECT_FALSE(object.IsHighlighted() || object.IsSelected() || object.IsToCopy());
  object.Select();
  EXPECT_TRUE(object.SelectedToCopy());
  object.Unselect();
  EXPECT_FALSE(object.SelectedToCopy());
  object.Highlight();
  CMidiObject copy;
  copy = object;
  EXPECT_EQ(copy.GetID(), 7u);
  EXPECT_TRUE(copy.IsHighlighted());
}

TEST(MidiRangeSelection, MarksPassFromTheRootDownToTheEvents) {
  MidiFixture f(2);
  CMidiMeasure* first = f.Bar(0)->GetTempoMeasure();
  CMidiMeasure* second = f.Bar(1)->GetTempoMeasure();
  auto* early = new TestEvent(1, 0xFF, 0);
  auto* late = new TestEvent(2, 0xFF, 100);
  auto* next = new TestEvent(3, 0xFF, 0);
  first->InsertEvent(early);
  first->InsertEvent(late);
  second->InsertEvent(next);

  f.midi.HighlightAll(false);
  EXPECT_TRUE(early->IsHighlighted() && next->IsHighlighted());
  EXPECT_FALSE(f.part->IsHighlighted());
  f.midi.UnhighlightAll(true);
  EXPECT_FALSE(early->IsHighlighted());

  // Ticks 50 to 481 cover the late event of bar 1 and the first of bar 2.
  f.midi.SelectRange(50, 481, ~0ul);
  EXPECT_TRUE(f.midi.IsSelected() && f.part->IsSelected());
  EXPECT_EQ(f.part->GetSelectionStart(), 50);
  EXPECT_FALSE(early->IsSelected());
  EXPECT_TRUE(late->IsSelected());
  EXPECT_TRUE(next->IsSelected());
  EXPECT_TRUE(f.part->HasSelected());

  f.midi.SelectedToCopyAll(false);
  EXPECT_TRUE(late->IsToCopy());
  EXPECT_FALSE(early->IsToCopy());
  EXPECT_FALSE(f.part->IsToCopy());

  f.midi.UnselectAll(true);
  EXPECT_EQ(f.part->GetSelectionStart(), -1);
  EXPECT_FALSE(late->IsSelected() || f.midi.IsSelected());

  // A range that starts behind the music keeps no range.
  f.midi.SelectRange(960, 2000, ~0ul);
  EXPECT_EQ(f.midi.GetSelectionStart(), -1);
  EXPECT_EQ(f.midi.GetSelectionEnd(), -1);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
