// A measure of a copied part pasted onto a measure of the score (offsets
// past the measure's end, the paste settings that carry the key signature,
// the missing first clef and the distances), and the spanner markers that
// follow their events when a measure is divided.
#include <gtest/gtest.h>

#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/ClipboardData.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Pastes a measure taken from a second part onto bars of the first part, then reads back where it
// landed and what came with it. The fixture gives the copied measure a key and distances that the
// target bars lack, so their arrival can be seen; the association map, when one is passed, records
// which target received which stretch of the source. The last test leaves pasting aside and
// divides a bar instead, checking that the slur's end markers keep their places beside the events.
class MeasurePaste : public ::testing::Test {
 protected:
  // The copied measure: the only measure of a second part, with a key of
  // three sharps starting in it and distances of its own.
  void SetUp() override {
    // The source is in the same score as the targets but in another part, so its staff and the
    // target staff are different objects that the map can pair.
    copied = n.bench.AddPart()->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0);
    n.bench.Do([&](CScoreOperator& op) {
      CKeySignatureChunk* key = CKeySignatureChunk::InsertKeySignature(&op, n.NewID(), copied);
      // A failed assertion inside a lambda leaves just the lambda, so the key isn't touched when
      // it is null, while the set-up itself carries on.
      ASSERT_NE(nullptr, key);
      key->Set(&op, 3, KEY_SHARPS, false);
      copied->SetFavouriteDistances(&op, 3000, 4000, 700);
    });
  }
  CMeasure* Target(int bar) const { return n.Measure(bar); }

  NotationBench n;
  CMeasure* copied = nullptr;
};

// A measure spans 32768 logical units, so an offset of 40000 skips bar 0 and starts 7232 into bar
// 1. The source then crosses the next barline at its own position 32768 - 7232 = 25536, and
// whatever stands from there on lands in bar 2. One source measure can thus have two targets,
// which is why findMeasure takes a position as well as an ID.
TEST_F(MeasurePaste, AnOffsetPastTheMeasureGoesOnInTheNextMeasures) {
  CPasteAssociationsMap map;
  n.bench.Do([&](CScoreOperator& op) { copied->PasteCopyOfSelf(Target(0), &op, &map, nullptr, 40000); });
  const int id = static_cast<int>(copied->GetID());
  EXPECT_EQ(Target(1), map.findMeasure(id, 0)) << "40000 is 7232 into the next measure";
  EXPECT_EQ(Target(2), map.findMeasure(id, 32768 - 7232));
  EXPECT_EQ(n.Staff(), map.find(copied->GetStaff()->GetID())) << "the staff pair is known";

  CPasteAssociationsMap none;
  // Bar 2 is the last one, so the same offset points beyond the staff. The call must return
  // without a target, leaving the map empty.
  n.bench.Do([&](CScoreOperator& op) { copied->PasteCopyOfSelf(Target(2), &op, &none, nullptr, 40000); });
  EXPECT_EQ(nullptr, none.findMeasure(id, 0)) << "past the staff's last measure nothing is pasted";
}

// A null pointer and settings with no flag set mean opposite things: null brings the key and
// distances along, the empty settings do not. An insertion brings them just when signatures are
// asked for too, while whole bars need no further flag.
TEST_F(MeasurePaste, TheSettingsDecideWhetherKeyAndDistancesComeAlong) {
  ClipboardData nothing;
  ClipboardData wholeBars;
  wholeBars.flags[ClipboardData::kWholeBars] = true;
  ClipboardData insertOnly;
  insertOnly.flags[ClipboardData::kInsert] = true;
  ClipboardData insertWithSignatures = insertOnly;
  insertWithSignatures.flags[ClipboardData::kSignatures] = true;
  struct Case {
    const char* what;
    ClipboardData* data;
    bool attributes;
  } cases[] = {{"no settings", nullptr, true},
               {"whole bars", &wholeBars, true},
               {"inserted with signatures", &insertWithSignatures, true},
               {"inserted without signatures", &insertOnly, false},
               {"into existing bars", &nothing, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    n.bench.ExpectRoundTrip(c.what, [&](CScoreOperator& op) {
      copied->PasteCopyOfSelf(Target(1), &op, nullptr, c.data, 0);
      if (!c.attributes) Target(1)->SetFavouriteDistances(&op, 1, 2, 3);  // so that the edit changes something
    });
    CKeySignatureChunk* key = Target(1)->GetKeySignature();
    if (c.attributes) {
      ASSERT_NE(nullptr, key);
      EXPECT_TRUE(key->IsFirst(Target(1)));
      EXPECT_EQ(3, key->GetCount());
      // The values come back in the order SetUp gave them: 3000 above, 4000 below and 700 for the
      // lines.
      EXPECT_EQ(3000, Target(1)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE));
      EXPECT_EQ(4000, Target(1)->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE));
      EXPECT_EQ(700, Target(1)->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
    } else {
      EXPECT_EQ(nullptr, key);
    }
    // Taking the paste back leaves bar 1 without the key again. Without this, a key from an
    // earlier case would still be there when a later case expects none.
    ASSERT_TRUE(n.bench.m_Undo.Undo());
  }
}

TEST_F(MeasurePaste, AFirstMeasureWithoutClefTakesTheClefOfTheMusicAfterIt) {
  CClefChunk* later = nullptr;
  n.bench.Do([&](CScoreOperator& op) {
    later = CClefChunk::InsertClef(&op, Target(2), 0, n.NewID());
    ASSERT_NE(nullptr, later);
    later->SetClefType(&op, CLEF_BASS);
  });
  // Neither the target nor the copied measure brings a clef to bar 0, so the one found after the
  // paste must come from bar 2.
  ASSERT_EQ(nullptr, Target(0)->GetFirstChunk(CClefChunk::kType));
  n.bench.ExpectRoundTrip("paste", [&](CScoreOperator& op) { copied->PasteCopyOfSelf(Target(0), &op, nullptr, nullptr, 0); });
  auto* clef = static_cast<CClefChunk*>(Target(0)->GetFirstChunk(CClefChunk::kType));
  ASSERT_NE(nullptr, clef);
  EXPECT_EQ(CLEF_BASS, clef->GetClefType());
  EXPECT_EQ(0, clef->GetLogicalPos());
  EXPECT_EQ(nullptr, Target(2)->GetFirstChunk(CClefChunk::kType)) << "the clef moved";
}

TEST(MeasureDivision, SpannerMarkersFollowTheirEventsToTheNewPositions) {
  NotationBench n;
  CStemChunk* a = n.Chord(0, 4000, QVF_QUARTER, {0x8002});
  CStemChunk* b = n.Chord(0, 9000, QVF_QUARTER, {0x8002});
  CSlurChunkData* slur = nullptr;
  // The markers stand one unit outside the events, at 3999 before the one at 4000 and at 9001
  // after the one at 9000. The two calls below then tie the slur to the stems, which the assertion
  // on the first stem confirms.
  n.bench.Do([&](CScoreOperator& op) { slur = CSlurChunkData::Create(&op, n.Measure(0), 3999, n.Measure(0), 9001); });
  ASSERT_NE(nullptr, slur);
  slur->CheckMeasures();
  slur->ReassociateStems();
  ASSERT_EQ(slur, a->GetSlur(0));
  CSystem* bar = n.Measure(0)->GetSystem();
  const int x = bar->GetCurrentWidth() * 3 / 4;
  const int d = n.Measure(0)->ScreenToLogical(x);
  // The cut has to lie behind both events and the end marker, so that all of them stay in the left
  // part and are merely stretched.
  ASSERT_GT(d, 9001);
  n.bench.ExpectRoundTrip("divide", [&](CScoreOperator& op) { ASSERT_NE(nullptr, bar->DivideSystem(x, &op)); });
  // The left part is stretched from d to the full 32768 units, with integer division cutting off
  // the remainder. If d were 24576, the event at 4000 would go to 5333 and its marker to 5332, and
  // the one at 9000 to 12000 with its marker at 12001.
  EXPECT_EQ(4000 * 32768 / d, a->GetVerticalEvent()->GetLogicalPos());
  EXPECT_EQ(a->GetVerticalEvent()->GetLogicalPos() - 1, slur->GetStartEnd()->GetLogicalPos());
  EXPECT_EQ(b->GetVerticalEvent()->GetLogicalPos() + 1, slur->GetEndEnd()->GetLogicalPos());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
