// The clef and key-signature atoms and the editing members that record
// them: each atom, done as an action, changes the saved score; undo gives
// back the bytes of before and redo those of after. Removing a clef or a key
// signature and undoing it restores type, values, tuning and visibility.
#include <gtest/gtest.h>

#include "score-model/atoms/COpClefChg.h"
#include "score-model/atoms/COpClefDel.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/atoms/COpClefTabStringPitch.h"
#include "score-model/atoms/COpHideKeySignature.h"
#include "score-model/atoms/COpKeySignatureChg.h"
#include "score-model/atoms/COpKeySignatureDel.h"
#include "score-model/atoms/COpKeySignatureIns.h"
#include "score-model/atoms/COpHideTimeSignature.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/atoms/COpTimeSignatureChg.h"
#include "score-model/atoms/COpTimeSignatureDel.h"
#include "score-model/atoms/COpTimeSignatureIns.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// One staff of three bars: a treble clef opens the first measure, a bass
// clef stands inside the second, a key of two sharps starts in the first.
class SignatureAtoms : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bars go in at index 1 and 2 behind the bar the bench already has, so the grid ends with bars
    // 0 to 2, which the next loop collects.
    for (int i = 1; i <= 2; ++i) bench.Grid()->InsertNewSystem(static_cast<unsigned long>(i), SYSTEM_DEFAULT_WIDTH, 1);
    for (int i = 0; i < 3; ++i) measures.push_back(bench.Grid()->GetSystemRef(i)->GetMeasureRef(0));
    staff = bench.Grid()->GetStaffRef(0);
    COpClefIns::DoIt(measures[0], 0, NewID());
    bassId = NewID();
    COpClefIns::DoIt(measures[1], 12000, bassId);
    Clef(bassId)->SetClefTypeDirect(CLEF_BASS);
    // Only string 1 is set, so the tuning becomes {0, 45}: the string below it is filled with 0.
    // The removal test relies on this exact list.
    Clef(bassId)->SetMidiPitchForTabulatureStringDirect(1, 45);
    keyId = NewID();
    COpKeySignatureIns::DoIt(measures[0], keyId);
    Key()->Set(2, KEY_SHARPS, false);
  }
  unsigned int NewID() { return bench.m_Document.m_Generator.GetNewID(); }
  // Looks the clef up by identifier through all bars on each call. Undo and redo can replace the
  // object, so a pointer kept across them may dangle while the identifier stays good. Returns null
  // when no bar holds a clef of that identifier, which a test can use to see that it is gone.
  CClefChunk* Clef(unsigned int id) {
    for (CMeasure* m : measures)
      if (auto* clef = dynamic_cast<CClefChunk*>(m->FindChunkByID(id))) return clef;
    return nullptr;
  }
  CKeySignatureChunk* Key() { return measures[0]->GetKeySignature(); }

  EditBench bench;
  std::vector<CMeasure*> measures;
  CStaff* staff = nullptr;
  unsigned int bassId = 0;
  unsigned int keyId = 0;
};

TEST_F(SignatureAtoms, EachAtomRoundTripsThroughUndoAndRedo) {
  struct Case {
    const char* name;
    // A factory and not a finished atom: the chunk an atom works on is looked up when its case
    // runs, after the earlier cases have changed the score.
    std::function<CAtomOperation*()> make;
  };
  // Both identifiers are drawn before the table so that the insertion and the later deletion name
  // the same clef.
  unsigned int newClef = NewID();
  unsigned int newKey = NewID();
  // The order matters, since each case starts from the score the one before it left. "delete clef"
  // finds its clef only because "insert clef" came earlier, and "delete key" would otherwise reach
  // the first key, which also governs the second bar.
  const Case cases[] = {
      {"clef type", [&] { return new COpClefChg(Clef(bassId), CLEF_ALTO); }},
      {"string pitch", [&] { return new COpClefTabStringPitch(Clef(bassId), 0, 38); }},
      {"insert clef", [&] { return new COpClefIns(measures[2], 3000, newClef); }},
      // A bare deletion gives back a bare clef: the inserted one.
      {"delete clef", [&] { return new COpClefDel(Clef(newClef)); }},
      {"key values", [&] { return new COpKeySignatureChg(Key(), 3, KEY_FLATS, true); }},
      {"hide key", [&] { return new COpHideKeySignature(Key(), true); }},
      {"insert key", [&] { return new COpKeySignatureIns(measures[1], newKey); }},
      {"delete key", [&] { return new COpKeySignatureDel(measures[1]->GetKeySignature()); }},
  };
  for (const Case& c : cases) bench.ExpectAtomRoundTrip(c.name, c.make);
}

TEST_F(SignatureAtoms, InsertionsOfATakenIdentifierAndMeasureChunkClefsFail) {
  // Position 100 is not where the bass clef stands (12000); the clash lies in the identifier.
  COpClefIns clef(measures[1], 100, bassId);
  COpKeySignatureIns key(measures[0], keyId);
  COpMeasureChunkIns generic(measures[0], CClefChunk::kType, 0, NewID(), 0);
  // These atoms are executed directly, so the test hands them the score itself. The list type is
  // spelled out because three different pointer types in plain braces give the loop no common
  // type.
  for (CScoreAtomOperation* atom : std::initializer_list<CScoreAtomOperation*>{&clef, &key, &generic})
    atom->SetScore(&bench.m_Score);
  // Taken before the three attempts and compared after them, so a refused atom that had already
  // changed part of the saved score would show.
  const std::vector<char> before = bench.Bytes();
  EXPECT_FALSE(clef.Execute());
  EXPECT_FALSE(key.Execute());
  EXPECT_FALSE(generic.Execute());
  EXPECT_EQ(before, bench.Bytes());
}

TEST_F(SignatureAtoms, RemovingAClefIsUndoneToTheSameClef) {
  CClefChunk* bass = Clef(bassId);
  // Hidden without an operator, so this is part of the starting state and not of the action being
  // undone.
  bass->SetHiddenDirect(true);
  bench.ExpectRoundTrip("remove clef", [&](CScoreOperator& op) { EXPECT_TRUE(Clef(bassId)->Remove(&op)); });
  // The round trip ends with the removal redone, so one more undo is needed to bring the clef back
  // for inspection. The pointer taken before the removal is not used again.
  ASSERT_TRUE(bench.m_Undo.Undo());
  CClefChunk* back = Clef(bassId);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetClefType(), CLEF_BASS);
  EXPECT_EQ(back->GetLogicalPos(), 12000);
  EXPECT_TRUE(back->IsHidden());
  EXPECT_EQ(back->GetTuning(), (std::vector<int>{0, 45}));
  // The staff's clef information follows the re-created clef.
  EXPECT_EQ(measures[1]->GetEndingClef(), back);
  // The third bar has no clef of its own and must begin with the one that ended the second.
  EXPECT_EQ(measures[2]->GetBeginingClef(), back);
}

TEST_F(SignatureAtoms, RemovingAKeySignatureIsUndoneToTheSameValues) {
  COpKeySignatureIns::DoIt(measures[1], NewID());
  CKeySignatureChunk* second = measures[1]->GetKeySignature();
  // Count, kind and flag all differ from the first key's (2, sharps, false), so values taken from
  // the wrong key cannot pass.
  second->Set(5, KEY_FLATS, true);
  second->SetHiddenDirect(true);
  // Copied out now, because the removal ends the life of the object behind the pointer.
  const unsigned int id = second->GetID();
  EXPECT_EQ(measures[2]->GetKeySignature(), second);
  bench.ExpectRoundTrip("remove key", [&](CScoreOperator& op) {
    EXPECT_TRUE(measures[1]->GetKeySignature()->Remove(&op));
  });
  // Redone: the first key governs every measure again.
  EXPECT_EQ(measures[2]->GetKeySignature(), Key());
  ASSERT_TRUE(bench.m_Undo.Undo());
  CKeySignatureChunk* back = measures[1]->GetKeySignature();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetID(), id);
  EXPECT_EQ(back->GetCount(), 5);
  EXPECT_EQ(back->GetKind(), KEY_FLATS);
  EXPECT_TRUE(back->GetShowChange());
  EXPECT_TRUE(back->IsHidden());
  EXPECT_EQ(measures[2]->GetKeySignature(), back);
  EXPECT_EQ(back->GetPrevious(), Key());
}

TEST_F(SignatureAtoms, EditingMembersRecordOneActionEach) {
  // The steps build on each other: from here the clef is a tenor clef, and after the next step its
  // tuning is {0, 47}. The pasted copy is compared with these values, not with those of SetUp.
  bench.ExpectRoundTrip("clef type", [&](CScoreOperator& op) { Clef(bassId)->SetClefType(&op, CLEF_TENOR); });
  bench.ExpectRoundTrip("tuning", [&](CScoreOperator& op) {
    Clef(bassId)->SetMidiPitchForTabulatureString(&op, 1, 47);
  });
  bench.ExpectRoundTrip("insert clef", [&](CScoreOperator& op) {
    // The new clef is expected to be treble although the tenor clef is in force in that bar. A
    // failing ASSERT leaves only the lambda, not the whole test.
    CClefChunk* clef = CClefChunk::InsertClef(&op, measures[2], 500, op.GetNewID());
    ASSERT_NE(clef, nullptr);
    EXPECT_EQ(clef->GetClefType(), CLEF_TREBLE);
  });
  bench.ExpectRoundTrip("key", [&](CScoreOperator& op) { Key()->Set(&op, 1, KEY_FLATS, true); });
  bench.ExpectRoundTrip("hide key", [&](CScoreOperator& op) { Key()->SetHidden(&op, true); });
  bench.ExpectRoundTrip("insert key", [&](CScoreOperator& op) {
    EXPECT_NE(CKeySignatureChunk::InsertKeySignature(&op, op.GetNewID(), measures[2]), nullptr);
  });
  // The clef stands at 12000 and the shift is 32768, which makes 44768 counted from the first bar.
  // One bar length of 32768 is taken off, leaving 12000 in the second bar.
  bench.ExpectRoundTrip("paste clef", [&](CScoreOperator& op) {
    // Past the end of its measure the copy goes into the next one.
    Clef(bassId)->PasteCopyOfSelf(measures[0], &op, nullptr, nullptr, 32768);
  });
  // The copy lands on the same position as its source, so it is fetched as the last clef of the
  // bar and told apart by its identifier.
  CClefChunk* pasted = dynamic_cast<CClefChunk*>(measures[1]->GetLastChunk(CClefChunk::kType));
  ASSERT_NE(pasted, nullptr);
  EXPECT_NE(pasted->GetID(), bassId);
  EXPECT_EQ(pasted->GetClefType(), Clef(bassId)->GetClefType());
  EXPECT_EQ(pasted->GetLogicalPos(), 12000);
  EXPECT_EQ(pasted->GetTuning(), Clef(bassId)->GetTuning());
}

TEST_F(SignatureAtoms, AClefKeepsItsDistanceFromNotesAndNeverReachesPositionZero) {
  measures[1]->SetCurrentLineDistance(609);
  auto* event = new CVerticalEventChunk(NewID());
  event->SetLogicalPos(20000);
  event->InsertSelfToMeasure(measures[1]);
  CClefChunk* bass = Clef(bassId);
  const int head = measures[1]->GetNoteheadWidthInLogicalUnits_Current();
  // With a width of 0 the distance below would vanish and the limit would fall on the note itself.
  ASSERT_GT(head, 0);
  // One and a quarter noteheads in whole numbers: a head of 10 gives 10 + 2 = 12. The position
  // 20000 - w is the last one allowed, and one unit further is refused with that position reported
  // as the limit.
  const int w = head + head / 4;
  int limit = -1;
  EXPECT_TRUE(bass->CanBeMovedTo(20000 - w, &limit));
  EXPECT_FALSE(bass->CanBeMovedTo(20000 - w + 1, &limit));
  EXPECT_EQ(limit, 20000 - w);
  EXPECT_TRUE(bass->CanBeMovedTo(100, nullptr));

  // Asked for 0, the bass clef stops at 1, while the treble clef that already opens the first bar
  // at 0 may stay there.
  bass->MoveTo(nullptr, 0);
  EXPECT_EQ(bass->GetLogicalPos(), 1);
  CClefChunk* treble = dynamic_cast<CClefChunk*>(measures[0]->GetFirstChunk(CClefChunk::kType));
  treble->MoveTo(nullptr, 0);
  EXPECT_EQ(treble->GetLogicalPos(), 0);
}

TEST_F(SignatureAtoms, TimeSignatureAtomsRoundTripAndGovernTheFollowingBars) {
  auto bar = [&](int i) { return bench.Grid()->GetSystemRef(static_cast<unsigned long>(i)); };
  const unsigned int first = NewID();
  const unsigned int later = NewID();
  struct Case {
    const char* name;
    std::function<CAtomOperation*()> make;
  };
  // The first signature governs all three bars, so the cases reach it through bar 1 and bar 2 as
  // well. Once "insert later" has run, bar 2 answers with the later signature, which is the one
  // then deleted.
  const Case cases[] = {
      {"insert time", [&] { return new COpTimeSignatureIns(bar(0), first); }},
      {"numbers", [&] { return new COpTimeSignatureChg(bar(1)->GetTimeSignature(), 6, 8, false); }},
      {"hide time", [&] { return new COpHideTimeSignature(bar(2)->GetTimeSignature(), true); }},
      {"insert later", [&] { return new COpTimeSignatureIns(bar(2), later); }},
      {"delete later", [&] { return new COpTimeSignatureDel(bar(2)->GetTimeSignature()); }},
  };
  for (const Case& c : cases) bench.ExpectAtomRoundTrip(c.name, c.make);
  // Deleting the later one gave its bar back to the first.
  EXPECT_EQ(bar(2)->GetTimeSignature(), bar(0)->GetTimeSignature());
  EXPECT_EQ(bar(0)->GetTimeSignature()->GetSystems().size(), 3u);

  // A signature that starts in a bar is not taken over there.
  COpTimeSignatureIns again(bar(0), NewID());
  again.SetScore(&bench.m_Score);
  EXPECT_FALSE(again.Execute());
}

TEST_F(SignatureAtoms, RemovingATimeSignatureIsUndoneToTheSameNumbers) {
  auto bar = [&](int i) { return bench.Grid()->GetSystemRef(static_cast<unsigned long>(i)); };
  COpTimeSignatureIns::DoIt(bar(0), NewID());
  COpTimeSignatureIns::DoIt(bar(1), NewID());
  CTimeSignatureChunk* cut = bar(1)->GetTimeSignature();
  // Denominator 0 marks a symbol, and numerator 2 makes it cut time.
  cut->Set(2, 0, false);
  cut->SetHiddenDirect(true);
  bench.ExpectRoundTrip("remove time", [&](CScoreOperator& op) { EXPECT_TRUE(bar(1)->GetTimeSignature()->Remove(&op)); });
  EXPECT_EQ(bar(2)->GetTimeSignature(), bar(0)->GetTimeSignature());
  ASSERT_TRUE(bench.m_Undo.Undo());
  CTimeSignatureChunk* back = bar(1)->GetTimeSignature();
  // Bar 1 would have a signature even if the undo had failed, namely the first one, so a null
  // check would prove nothing.
  ASSERT_NE(back, bar(0)->GetTimeSignature());
  // Cut time comes back as a symbol, not as the 2/2 it reads as.
  EXPECT_EQ(back->GetNumerator(), 2);
  EXPECT_EQ(back->GetDenominator(), 0);
  EXPECT_TRUE(back->IsHidden());
  EXPECT_EQ(bar(2)->GetTimeSignature(), back);

  bench.ExpectRoundTrip("paste time", [&](CScoreOperator& op) {
    bar(1)->GetTimeSignature()->PasteCopyOfSelfToSystem(bar(2), &op, nullptr, nullptr);
  });
  // Bar 2 was already governed by a signature with denominator 0; that a signature now starts
  // there is what shows the copy.
  EXPECT_TRUE(bar(2)->GetTimeSignature()->IsFirst(bar(2)));
  EXPECT_EQ(bar(2)->GetTimeSignature()->GetDenominator(), 0);
  // Both signatures were set with the flag off, and one action turns on the two flags checked
  // below.
  bench.ExpectRoundTrip("show changes", [&](CScoreOperator& op) {
    bar(2)->ShowTimeSignatureChanges(&op);
    bar(0)->ShowKeySignatureChanges(&op);
  });
  EXPECT_TRUE(bar(2)->GetTimeSignature()->GetShowChange());
  EXPECT_TRUE(Key()->GetShowChange());
}

TEST_F(SignatureAtoms, NewBarsAndStavesTakeTheSignaturesAndClefInForce) {
  CSystemManager* grid = bench.Grid();
  COpTimeSignatureIns::DoIt(grid->GetSystemRef(1), NewID());
  CTimeSignatureChunk* time = grid->GetSystemRef(1)->GetTimeSignature();
  time->Set(5, 4, true);
  bench.ExpectRoundTrip("bar after the signature", [&](CScoreOperator& op) {
    // The new bar goes between bars 1 and 2, inside the reach of the signature that starts in bar
    // 1.
    CSystem* bar = grid->InsertNewSystem(&op, 2, false);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTimeSignature(), time);
    // Its measure follows the key in force.
    EXPECT_EQ(bar->GetMeasureRef(0)->GetKeySignature(), Key());
  });
  // Bars 1 to 3 after the redo: the two governed before and the new one, listed once. Bar 0 lies
  // ahead of the signature.
  EXPECT_EQ(time->GetSystems().size(), 3u);

  // Alto instead of treble, so that a clef taken from the model staff differs from a newly made
  // one.
  measures[0]->GetBeginingClef()->SetClefTypeDirect(CLEF_ALTO);
  bench.ExpectRoundTrip("staff after a model", [&](CScoreOperator& op) {
    CStaff* added = bench.Part()->CreateNewStaff(&op, 1, 0, staff);
    ASSERT_NE(added, nullptr);
    CClefChunk* clef = added->GetMeasure(0)->GetBeginingClef();
    ASSERT_NE(clef, nullptr);
    EXPECT_EQ(clef->GetClefType(), CLEF_ALTO);
    // The model changes to bass inside its second bar, yet the new staff keeps its opening clef
    // into the third: only the clef at the start is taken over.
    EXPECT_EQ(added->GetMeasure(2)->GetBeginingClef(), clef);
  });
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
