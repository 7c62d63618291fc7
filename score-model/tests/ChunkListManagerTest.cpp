// Chunk list managers: each picks its kind out of a selection, keeps the
// members of one staff, sorts them by bar, position (and pitch) and answers
// the first, the last and the vertical extent.
#include <gtest/gtest.h>

#include <climits>
#include <list>

#include "score-model/elements/CDurationChunkListManager.h"
#include "score-model/elements/CNoteChunkListManager.h"
#include "score-model/elements/CStemListManager.h"
#include "score-model/elements/CVeListManager.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/VoiceTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Checks chunk list managers on small scores built by the fixture's bench. A mixed selection goes
// in through GetFromList, SortChunks puts the gathered members in order, and the RemoveIfNot calls
// then narrow the list. Each step works on what the one before left in the manager, so the
// expected counts and ends depend on the order of the calls.
class ChunkLists : public ::testing::Test {
 protected:
  NotationBench n;
};

TEST_F(ChunkLists, EachManagerTakesItsOwnKind) {
  CStemChunk* stem = n.Chord(0, 0, QVF_QUARTER, {0x8002});
  CVerticalEventChunk* event = stem->GetVerticalEvent();
  TestVoice rest(n.NewID());
  std::list<CChunk*> selection{stem, stem->GetNoteOnPos(0), &rest, event};
  CDurationChunkListManager durations;
  CStemListManager stems;
  CNoteChunkListManager notes;
  CVeListManager events;
  // The stem counts here and again for the stem manager below, because a stem is a duration too;
  // the rest voice is the second.
  EXPECT_EQ(durations.GetFromList(selection), 2);
  EXPECT_EQ(stems.GetFromList(selection), 1);
  EXPECT_EQ(notes.GetFromList(selection), 1);
  EXPECT_EQ(events.GetFromList(selection), 1);
  // Empty managers answer the neutral extents.
  CStemListManager none;
  EXPECT_TRUE(none.IsEmpty());
  // The top is a maximum that starts at 0 and the bottom a minimum that starts at INT_MAX, so an
  // empty list answers a bottom above its top.
  EXPECT_EQ(none.GetTopPitchEx(), 0);
  EXPECT_EQ(none.GetBottomPitchEx(), INT_MAX);
  int min = 0, max = 0;
  CNoteChunkListManager().FindMinMaxPitchs(min, max);
  EXPECT_EQ(min, INT_MAX);
  EXPECT_EQ(max, 0);
}

TEST_F(ChunkLists, MembersSortByBarPositionAndPitch) {
  CStemChunk* late = n.Chord(1, 0, QVF_QUARTER, {0x8001});
  CStemChunk* early = n.Chord(0, 16384, QVF_QUARTER, {0x8006, 0x8002});
  // A second voice of the same event keeps the order of gathering.
  CStemChunk* second = n.AddStem(early->GetVerticalEvent(), QVF_QUARTER, {0x8000});
  CStemChunk* loose = new CStemChunk(n.NewID(), QVF_QUARTER, 0);
  std::list<CChunk*> selection{late, second, loose, early};
  CStemListManager stems;
  stems.GetFromList(selection);
  stems.SortChunks();
  // The loose stem belongs to no event and sorts before those in bar 0.
  EXPECT_EQ(stems.GetList(), (std::list<CStemChunk*>{loose, second, early, late}));
  // The result is the number that stay: four stems less the loose one.
  EXPECT_EQ(stems.RemoveIfNotInStaff(n.Staff()), 3);
  EXPECT_EQ(stems.GetFirstStem(), second);
  EXPECT_EQ(stems.GetLastStem(), late);
  EXPECT_EQ(stems.GetTopPitchEx(), early->GetVerticalEvent()->GetUpEnd());
  // No event took this stem, so the test frees it, after the filter has dropped it from the list.
  delete loose;

  std::list<CChunk*> heads{late->GetNoteOnPos(0), early->GetNoteOnPos(1), early->GetNoteOnPos(0)};
  CNoteChunkListManager notes;
  notes.GetFromList(heads);
  notes.SortChunks();
  EXPECT_EQ(notes.GetFirstChunk(), early->GetNoteOnPos(0));
  // Bar outranks pitch: 0x8001 is the lowest of the three heads, yet it comes last because it
  // stands in bar 1.
  EXPECT_EQ(notes.GetLastChunk(), late->GetNoteOnPos(0));
  int min = 0, max = 0;
  notes.FindMinMaxPitchs(min, max);
  EXPECT_EQ(min, OwnPitch(0x8001) * 256);
  EXPECT_EQ(max, OwnPitch(0x8006) * 256);
  EXPECT_EQ(notes.RemoveIfNotInVe(early->GetVerticalEvent()), 2);

  std::list<CChunk*> events{late->GetVerticalEvent(), early->GetVerticalEvent()};
  CVeListManager ves;
  ves.GetFromList(events);
  ves.SortChunks();
  EXPECT_EQ(ves.GetFirstVe(), early->GetVerticalEvent());
  // No event lies on a null staff, so none of the two stays.
  EXPECT_EQ(ves.RemoveIfNotInStaff(nullptr), 0);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
