/*
 * Exercises the linked lists that hold pointers, objects or values, together with the fixed-size
 * allocator and the list that links elements through a field of their own. A POSITION marks a
 * node; GetNext and GetPrev return its element and move the POSITION on, ending at null. The tests
 * watch block counts, addresses and string reference counts to see when storage is kept, reused or
 * released.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "framework/foundation/CFixedAllocNoSync.h"
#include "framework/foundation/CList.h"
#include "framework/foundation/CObList.h"
#include "framework/foundation/CPtrList.h"
#include "framework/foundation/CSimpleList.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/CTypedPtrList.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Exposes the block chain, which lists release only when they become empty.
struct ProbePtrList : CPtrList {
  using CPtrList::CPtrList;
  // Walks the chain of allocated blocks, so the result counts blocks and not nodes.
  int Blocks() const {
    int n = 0;
    for (CPlex* p = m_pBlockChain; p != nullptr; p = p->pNext) n++;
    return n;
  }
};

void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

std::vector<intptr_t> Values(const CPtrList& list) {
  std::vector<intptr_t> out;
  // GetNext moves pos itself, so the loop has no step of its own.
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
    out.push_back(reinterpret_cast<intptr_t>(list.GetNext(pos)));
  return out;
}

TEST(CList, BlocksAreFreedOnlyWhenTheListEmpties) {
  // With two nodes per block, the third element needs a second block.
  ProbePtrList list(2);
  POSITION a = list.AddTail(P(1));
  POSITION b = list.AddTail(P(2));
  EXPECT_EQ(list.Blocks(), 1);
  // The first node of a block is handed out first.
  EXPECT_GT(reinterpret_cast<uintptr_t>(b), reinterpret_cast<uintptr_t>(a));
  list.AddTail(P(3));
  EXPECT_EQ(list.Blocks(), 2);
  // Removing 1 and 2 leaves only 3, and both freed nodes stay with the list. The later AddHead
  // takes one of them, so the count remains 2 until the last element goes.
  list.RemoveAt(a);
  list.RemoveHead();
  EXPECT_EQ(list.Blocks(), 2);  // a free node is reused, blocks stay
  list.AddHead(P(4));
  EXPECT_EQ(list.Blocks(), 2);
  EXPECT_EQ(list.RemoveTail(), P(3));
  EXPECT_EQ(list.RemoveTail(), P(4));
  EXPECT_EQ(list.Blocks(), 0);
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  EXPECT_EQ(list.GetTailPosition(), nullptr);
  // The next node needs a new block; removing from the empty list is harmless.
  EXPECT_EQ(list.RemoveHead(), nullptr);
  list.AddTail(P(5));
  EXPECT_EQ(list.Blocks(), 1);
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{5}));
}

TEST(CList, InsertFindAndIndex) {
  CPtrList list;
  POSITION two = list.AddTail(P(2));
  list.InsertBefore(two, P(1));
  list.InsertAfter(two, P(3));
  list.InsertBefore(nullptr, P(0));  // null: at the head
  list.InsertAfter(nullptr, P(4));   // null: at the tail
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{0, 1, 2, 3, 4}));

  EXPECT_EQ(list.FindIndex(2), two);
  EXPECT_EQ(list.FindIndex(5), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  EXPECT_EQ(list.Find(P(2)), two);
  // The search begins after the given position, so the element at that position is not found.
  EXPECT_EQ(list.Find(P(2), two), nullptr);
  EXPECT_EQ(list.Find(P(4), list.GetTailPosition()), nullptr);
  EXPECT_EQ(list.Find(P(7)), nullptr);

  POSITION pos = list.GetTailPosition();
  // GetPrev returns the element 4 and then steps pos back, which is why GetAt gives 3.
  EXPECT_EQ(list.GetPrev(pos), P(4));
  EXPECT_EQ(list.GetAt(pos), P(3));
}

TEST(CList, AddingWholeListsKeepsTheirOrder) {
  CPtrList ab, c;
  ab.AddTail(P(1));
  ab.AddTail(P(2));
  c.AddTail(P(3));
  c.AddHead(&ab);
  EXPECT_EQ(Values(c), (std::vector<intptr_t>{1, 2, 3}));
  c.AddTail(&ab);
  EXPECT_EQ(Values(c), (std::vector<intptr_t>{1, 2, 3, 1, 2}));
  // A list added to itself is copied once.
  ab.AddTail(&ab);
  EXPECT_EQ(Values(ab), (std::vector<intptr_t>{1, 2, 1, 2}));
  ab.AddHead(&ab);
  EXPECT_EQ(Values(ab), (std::vector<intptr_t>{1, 2, 1, 2, 1, 2, 1, 2}));
}

TEST(CList, ElementsAreHeldByValueAndDestroyed) {
  CList<CString, const CString&> list(3);
  CString text("payload");
  // Each node shares the text: 7 nodes and the variable make 8 references. RemoveHead drops one
  // node, but head takes a reference, so it stays 8. RemoveAt brings it to 7, and RemoveAll leaves
  // text and head, 2.
  for (int i = 0; i < 7; i++) list.AddTail(text);
  EXPECT_EQ(text.GetData()->nRefCount, 8);
  CString head = list.RemoveHead();
  EXPECT_EQ(head, "payload");
  EXPECT_EQ(text.GetData()->nRefCount, 8);
  list.RemoveAt(list.FindIndex(2));
  EXPECT_EQ(text.GetData()->nRefCount, 7);
  list.RemoveAll();
  EXPECT_EQ(text.GetData()->nRefCount, 2);

  struct Rec {
    int a, b;
  };
  CList<Rec, Rec&> recs(0);  // a block size below 1 means 10
  Rec r = {1, 2};
  recs.AddTail(r);
  recs.AddHead(r);
  EXPECT_EQ(recs.GetCount(), 2);
  EXPECT_EQ(recs.GetTail().b, 2);
}

TEST(CList, TypedPointerListAndObjectList) {
  struct Item {
    std::string name;
  };
  Item x{"x"}, y{"y"};
  CTypedPtrList<CPtrList, Item*> items;
  // The list stores only the addresses of these local items; removing an entry returns the pointer
  // and leaves the item alone.
  items.AddTail(&x);
  items.AddTail(&y);
  POSITION pos = items.GetHeadPosition();
  EXPECT_EQ(items.GetNext(pos)->name, "x");
  EXPECT_EQ(items.GetNext(pos)->name, "y");
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(items.RemoveHead(), &x);
  EXPECT_EQ(items.GetHead(), &y);

  CObList obs;
  CPtrList inner;
  obs.AddTail(&inner);
  EXPECT_EQ(obs.GetHead(), &inner);
  EXPECT_TRUE(obs.IsSerializable());
  CObject* created = RUNTIME_CLASS(CObList)->CreateObject();
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->IsKindOf(RUNTIME_CLASS(CObList)));
  delete created;
  EXPECT_FALSE(CPtrList().IsSerializable());
}

TEST(CFixedAllocNoSync, HandsOutBlocksInOrderAndReusesFreedElements) {
  // The three bytes asked for are raised to at least a pointer, because a free element holds the
  // link to the next free one.
  CFixedAllocNoSync pool(3, 1);  // below two elements per block: 64
  EXPECT_GE(pool.GetAllocSize(), sizeof(void*));
  BYTE* first = static_cast<BYTE*>(pool.Alloc());
  BYTE* second = static_cast<BYTE*>(pool.Alloc());
  EXPECT_EQ(second - first, static_cast<ptrdiff_t>(pool.GetAllocSize()));
  // Two elements are already taken, so this uses up the other 62 of the first block and the next
  // Alloc has to open a new one.
  for (int i = 2; i < 64; i++) pool.Alloc();
  BYTE* nextBlock = static_cast<BYTE*>(pool.Alloc());
  EXPECT_TRUE(nextBlock < first || nextBlock >= first + 64 * pool.GetAllocSize());
  pool.Free(second);
  pool.Free(nullptr);
  // The element freed last is handed out first, even though the new block still has unused ones.
  // Freeing null in between changes nothing.
  EXPECT_EQ(pool.Alloc(), second);
  pool.FreeAll();
}

TEST(CSimpleList, LinksThroughTheObjectsOwnField) {
  struct Node {
    int value;
    Node* link;
  };
  Node a{1, nullptr}, b{2, nullptr}, c{3, nullptr}, d{4, nullptr};
  // The list is told only where the link lies inside an element. It allocates nothing and writes
  // that field in the nodes themselves, so they must outlive their membership.
  CSimpleList list(offsetof(Node, link));
  EXPECT_TRUE(list.IsEmpty());
  list.AddHead(&a);
  list.AddHead(&b);
  list.AddHead(&c);
  EXPECT_EQ(list.GetHead(), &c);
  EXPECT_EQ(c.link, &b);
  // The chain is c, b, a; taking out b from the middle makes c link to a. Next, d was never added,
  // so its removal reports false.
  EXPECT_TRUE(list.Remove(&b));
  EXPECT_EQ(list.GetNext(&c), &a);
  EXPECT_FALSE(list.Remove(&d));
  EXPECT_TRUE(list.Remove(&c));
  EXPECT_EQ(list.GetHead(), &a);
  EXPECT_TRUE(list.Remove(&a));
  EXPECT_TRUE(list.IsEmpty());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
