#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/foundation/CArray.h"
#include "framework/foundation/CPtrArray.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/CStringArray.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Exposes the block capacity, which the growth rules are about.
template <class BASE>
struct Probe : BASE {
  int Capacity() const { return this->m_nCapacity; }
};

void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(CArray, PointerArrayGrowthSequence) {
  // Appending one element at a time: steps of 4 below 32 elements, then an
  // eighth of the size, then 1024 from 8200 elements on.
  const std::vector<int> expectedStart = {1,  5,  9,  13, 17, 21, 25, 29,  33,  37,
                                          41, 46, 51, 57, 64, 72, 81, 91, 102, 114};
  Probe<CPtrArray> a;
  std::vector<int> capacities;
  for (int i = 0; i < 10000; i++) {
    a.Add(P(i + 1));
    if (capacities.empty() || capacities.back() != a.Capacity()) capacities.push_back(a.Capacity());
  }
  ASSERT_GE(capacities.size(), expectedStart.size());
  EXPECT_EQ(std::vector<int>(capacities.begin(), capacities.begin() + expectedStart.size()), expectedStart);
  // 7715 / 8 = 964 is the last proportional step; at 8679 elements the step is 1024.
  auto it = std::find(capacities.begin(), capacities.end(), 7715);
  ASSERT_NE(it, capacities.end());
  EXPECT_EQ(*(it + 1), 8679);
  EXPECT_EQ(*(it + 2), 9703);
  EXPECT_EQ(a.GetSize(), 10000);
  for (int i = 0; i < 10000; i++) ASSERT_EQ(a[i], P(i + 1));
}

TEST(CArray, FirstBlockAndGrowStep) {
  // The template's first block holds at least the grow step; the pointer
  // array's holds exactly what was asked for.
  Probe<CArray<int, int>> t;
  t.SetSize(0, 10);
  t.Add(7);
  EXPECT_EQ(t.Capacity(), 10);
  Probe<CPtrArray> p;
  p.SetSize(0, 10);
  p.Add(P(7));
  EXPECT_EQ(p.Capacity(), 1);
  p.Add(P(8));
  EXPECT_EQ(p.Capacity(), 11);

  t.SetSize(3);
  t.FreeExtra();
  EXPECT_EQ(t.Capacity(), 3);
  t.SetSize(0);
  EXPECT_EQ(t.Capacity(), 0);
  EXPECT_EQ(t.GetData(), nullptr);
}

TEST(CArray, SetAtGrowFillsWithNewElements) {
  CPtrArray a;
  a.SetAtGrow(10, P(42));
  ASSERT_EQ(a.GetSize(), 11);
  for (int i = 0; i < 10; i++) EXPECT_EQ(a[i], nullptr);
  EXPECT_EQ(a[10], P(42));

  // Records added by growing are zero-filled, also after an earlier shrink.
  struct Rec {
    int a;
    double b;
    char name[8];
  };
  CArray<Rec, Rec&> recs;
  Rec r = {5, 2.5, "x"};
  recs.SetAtGrow(0, r);
  recs.SetSize(0);
  recs.SetSize(3);
  EXPECT_EQ(recs[2].a, 0);
  EXPECT_EQ(recs[2].b, 0.0);
  EXPECT_EQ(recs[2].name[0], 0);
}

TEST(CArray, InsertAndRemoveMoveTheOtherElements) {
  CArray<int, int> a;
  for (int i = 0; i < 5; i++) a.Add(i);
  a.InsertAt(2, 9, 3);  // 0 1 9 9 9 2 3 4
  a.RemoveAt(0, 2);     // 9 9 9 2 3 4
  a.InsertAt(8, 7);     // past the end: grows, the gap is 0
  const int expected[] = {9, 9, 9, 2, 3, 4, 0, 0, 7};
  ASSERT_EQ(a.GetSize(), 9);
  for (int i = 0; i < 9; i++) EXPECT_EQ(a[i], expected[i]) << i;

  // A range reaching past the end is cut; bad arguments change nothing.
  a.RemoveAt(7, 100);
  EXPECT_EQ(a.GetSize(), 7);
  a.RemoveAt(-1, 1);
  a.RemoveAt(7, 1);
  a.InsertAt(-1, 5);
  EXPECT_EQ(a.GetSize(), 7);

  CArray<int, int> b;
  b.Add(100);
  b.Add(200);
  a.InsertAt(1, &b);
  EXPECT_EQ(a[0], 9);
  EXPECT_EQ(a[1], 100);
  EXPECT_EQ(a[2], 200);
  EXPECT_EQ(a[3], 9);
  // An array inserted into itself inserts its old contents.
  b.InsertAt(1, &b);
  ASSERT_EQ(b.GetSize(), 4);
  EXPECT_EQ(b[0], 100);
  EXPECT_EQ(b[1], 100);
  EXPECT_EQ(b[2], 200);
  EXPECT_EQ(b[3], 200);
  EXPECT_EQ(b.Append(b), 4);
  EXPECT_EQ(b.GetSize(), 8);
  EXPECT_EQ(b[7], 200);
}

TEST(CArray, StringArraySharesAndReleasesTexts) {
  CStringArray a;
  a.Add("one");
  a.Add(CString("two"));
  a.InsertEmpty(1, 2);
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_TRUE(a[1].IsEmpty());
  EXPECT_TRUE(a[2].IsEmpty());
  EXPECT_EQ(a[3], "two");

  // Storing an element shares the text.
  CString text("shared text");
  a.SetAt(2, text);
  EXPECT_EQ(static_cast<LPCSTR>(a[2]), static_cast<LPCSTR>(text));
  EXPECT_EQ(text.GetData()->nRefCount, 2);
  a.RemoveAt(2);
  EXPECT_EQ(text.GetData()->nRefCount, 1);
  a.InsertAt(0, text, 2);
  EXPECT_EQ(text.GetData()->nRefCount, 3);
  a.SetSize(1);
  EXPECT_EQ(text.GetData()->nRefCount, 2);

  CStringArray b;
  b.Copy(a);
  b.Append(a);
  EXPECT_EQ(text.GetData()->nRefCount, 4);
  b.RemoveAll();
  EXPECT_EQ(text.GetData()->nRefCount, 2);
}

TEST(CArray, ElementOfTheSameArrayAsArgumentSurvivesGrowth) {
  // The argument refers into the block that the growth replaces.
  CArray<CString, const CString&> a;
  a.Add(CString("first"));
  for (int i = 0; i < 40; i++) a.Add(a[0]);
  a.InsertAt(0, a[a.GetSize() - 1], 50);
  a.SetAtGrow(200, a[3]);
  EXPECT_EQ(a.GetSize(), 201);
  EXPECT_EQ(a[0], "first");
  EXPECT_EQ(a[90], "first");
  EXPECT_EQ(a[200], "first");
  EXPECT_TRUE(a[150].IsEmpty());
}

TEST(CArray, RunTimeClasses) {
  CPtrArray p;
  CStringArray s;
  EXPECT_TRUE(p.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_EQ(p.GetRuntimeClass(), RUNTIME_CLASS(CPtrArray));
  EXPECT_FALSE(p.IsSerializable());
  EXPECT_TRUE(s.IsSerializable());
  CObject* created = RUNTIME_CLASS(CStringArray)->CreateObject();
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->IsKindOf(RUNTIME_CLASS(CStringArray)));
  delete created;
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
