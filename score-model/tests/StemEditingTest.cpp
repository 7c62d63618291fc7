// Editing stems and noteheads: sharing heads between voices, commands,
// removal with undo, direction, pitch moves across staves, splitting and
// joining voices, beams, ties on whole chords and tremolo partners.
#include <gtest/gtest.h>

#include <set>

#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVisitingVe.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/NotationTestSupport.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class StemEditing : public ::testing::Test {
 protected:
  StemEditing() {
    properties.InitializeProperties(false);
    // Property 8225 decides whether two voices may share a head. It is switched on here for each
    // test, and the sharing test turns it off to see the refusal.
    properties.CreateItem_bool(8225, false, true);
    n.bench.m_Document.m_pProperties = &properties;
  }
  CScoreOperator& Op() { return n.bench.m_Operator; }
  // The round trip of an edit that lays spanners out: the staff lays its
  // spanners out again after every step, as the editor does after undo and
  // redo, before the bytes are compared.
  void ExpectRoundTripLaidOut(const std::function<void(CScoreOperator&)>& edit) {
    // Both layout calls come before the bytes are taken, in this order, each time. Otherwise a
    // difference could come from spanners not yet laid out again and not from the edit.
    auto bytes = [&] {
      n.Staff()->CheckLongSymbols();
      n.Staff()->RecalculateLongSymbols();
      return n.bench.Bytes();
    };
    const std::vector<char> before = bytes();
    n.bench.Do(edit);
    const std::vector<char> after = bytes();
    // An edit that changed nothing would pass the undo and redo comparisons, so the bytes must
    // differ first.
    EXPECT_NE(before, after);
    // Without a successful undo the next comparison has no meaning, so the test stops here.
    ASSERT_TRUE(n.bench.m_Undo.Undo());
    EXPECT_EQ("", Difference(before, bytes())) << "undo";
    ASSERT_TRUE(n.bench.m_Undo.Redo());
    EXPECT_EQ("", Difference(after, bytes())) << "redo";
  }

  // The document keeps a pointer to these properties. They are declared before the bench, so they
  // are destroyed after it.
  IPropertiesOwner properties;
  NotationBench n;
};

TEST_F(StemEditing, HeadsOfTwoVoicesShareOnlyLikeValuesWhenTheDocumentAllows) {
  // The heads must look alike: a half shares with a half, and a dotted quarter with a dotted
  // eighth because both are filled. A half against a quarter fails, and so does one dot against
  // none. Two whole notes do not share although they are equal.
  struct Case {
    QVF_DURATION a, b;
    int dotsA, dotsB;
    bool share;
  } const cases[] = {
      {QVF_HALF, QVF_HALF, 0, 0, true},       {QVF_QUARTER, QVF_EIGHTH, 1, 1, true},
      {QVF_HALF, QVF_QUARTER, 0, 0, false},   {QVF_WHOLE, QVF_WHOLE, 0, 0, false},
      {QVF_QUARTER, QVF_QUARTER, 1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "/" << c.b);
    // The index of the case gives each pair its own event, at 1000, 2000 and so on, so that no
    // earlier stems stand beside it.
    CVerticalEventChunk* event = n.AddEvent(0, 1000 + 1000 * static_cast<int>(&c - cases));
    CStemChunk* up = n.AddStem(event, c.a, {0x8004});
    CStemChunk* down = n.AddStem(event, c.b, {0x8004});
    up->SetNumDotsDirect(c.dotsA);
    down->SetNumDotsDirect(c.dotsB);
    EXPECT_EQ(up->GetFirstNote2()->CanOverlapWith(down->GetFirstNote2()), c.share);
  }
  CVerticalEventChunk* event = n.AddEvent(1, 1000);
  CStemChunk* up = n.AddStem(event, QVF_HALF, {0x8004});
  CStemChunk* down = n.AddStem(event, QVF_HALF, {0x8004});
  // Two halves without dots shared their heads in the first case above, so the property is the one
  // reason for the refusal here.
  properties.SetPropertyValue_bool(8225, false);
  EXPECT_FALSE(up->GetFirstNote2()->CanOverlapWith(down->GetFirstNote2()));
}

TEST_F(StemEditing, OppositeStemsOverlapWhereTheirHeadsPair) {
  CVerticalEventChunk* event = n.AddEvent(0, 1000);
  CStemChunk* up = n.AddStem(event, QVF_QUARTER, {0x8004, 0x8006});
  CStemChunk* down = n.AddStem(event, QVF_QUARTER, {0x8002, 0x8004});
  // A negative height turns the stem down. The two stems now point away from each other and have
  // the head 0x8004 in common, which is what an overlap needs.
  down->SetHeightDirect(-1792);
  EXPECT_TRUE(up->CanOverlapWith(down));
  EXPECT_TRUE(down->CanOverlapWith(up));
  // Both up: never.
  down->SetHeightDirect(1792);
  EXPECT_FALSE(up->CanOverlapWith(down));
  // A pair of unlike values stops it.
  down->SetHeightDirect(-1792);
  // The directions are opposite again, but the common step now has a filled head on one stem and
  // an open one on the other.
  down->SetDurationDirect(QVF_HALF);
  EXPECT_FALSE(up->CanOverlapWith(down));
  // Every head of one stem above the other's highest: nothing to pair.
  CVerticalEventChunk* apart = n.AddEvent(0, 5000);
  CStemChunk* high = n.AddStem(apart, QVF_QUARTER, {0x800a});
  CStemChunk* low = n.AddStem(apart, QVF_QUARTER, {0x8002});
  // This stem is turned down so that the directions would allow an overlap and the missing common
  // head alone prevents it.
  low->SetHeightDirect(-1792);
  EXPECT_FALSE(high->CanOverlapWith(low));
}

TEST_F(StemEditing, AHeadRightOfTheStemStartsOneHeadFurtherWhenHeadsStandLeft) {
  CStemChunk* stem = n.Chord(0, 1000, QVF_QUARTER, {0x8004, 0x8005});  // a second: the upper head goes right
  // The shift of the stem is part of both results: the left head starts at 2, and the right one at
  // 2 + 4 = 6, a head's width further.
  stem->SetShift(2);
  CNoteChunk* lower = stem->GetNoteOnPos(0);
  CNoteChunk* upper = stem->GetNoteOnPos(1);
  ASSERT_TRUE(lower->IsLeftOfStem());
  ASSERT_FALSE(upper->IsLeftOfStem());
  EXPECT_EQ(lower->GetDrawingOffsetLeft(), 2);
  EXPECT_EQ(upper->GetDrawingOffsetLeft(), 6);
  CStemChunk* down = n.Chord(0, 3000, QVF_QUARTER, {0x8004});
  down->SetHeightDirect(-1792);
  // The height was set directly, so the sides of the heads are worked out again for the new
  // direction. The head then stands on the right, yet its offset is 0, because the extra width is
  // added just when another head is on the left.
  down->ManageNoteSides();
  EXPECT_EQ(down->GetFirstNote2()->GetDrawingOffsetLeft(), 0);  // right of the stem, nothing left
}

// A rectangle of the stem carrying only the area flag.
struct AreaRect {
  explicit AreaRect(unsigned long flags) { rect.SetFlags(flags); }
  CStaffRect rect;
};

TEST_F(StemEditing, CommandsFollowTheAreaAndTheMarksPresent) {
  CStemChunk* stem = n.Chord(0, 1000, QVF_EIGHTH, {0x8004});
  // The side of a mark is its sign: -1 is above the stem and 1 below. Here the staccato and the
  // fermata are above and the accent is below.
  CStemArticulation a;
  a.Set(CStemArticulation::kStaccato, -1);
  a.Set(CStemArticulation::kAccent, 1);
  stem->SetArticulationDirect(a);
  stem->SetFermataDirect(static_cast<unsigned char>(-1));
  stem->SetNumDotsDirect(1);
  AreaRect above(0x200), below(0x400), plain(0);
  EXPECT_EQ(stem->GetMainCommand(&above.rect), 16434u);  // staccato before the fermata
  EXPECT_EQ(stem->GetMainCommand(&below.rect), 16437u);
  // Without an area flag the stem answers with its value instead of a mark: 16404 for the eighth.
  // The table below steps on by one for each halving, from 16400 for the breve to 16408.
  EXPECT_EQ(stem->GetMainCommand(&plain.rect), 16404u);
  EXPECT_EQ(stem->GetSubCommand3(&plain.rect), 16432u);
  // The dot command belongs to the stem as a whole, so an area above or below has none to offer.
  EXPECT_EQ(stem->GetSubCommand3(&above.rect), 0u);
  EXPECT_EQ(stem->GetSubCommand4(&plain.rect), 16568u);  // the single head's shape 0
  struct Case {
    QVF_DURATION duration;
    unsigned int command;
  } const values[] = {{QVF_BREVE, 16400}, {QVF_WHOLE, 16401}, {QVF_HALF, 16402}, {QVF_QUARTER, 16403},
                      {QVF_SIXTEENTH, 16405}, {QVF_HUNDRED_TWENTY_EIGHTH, 16408}};
  for (const Case& c : values) {
    stem->SetDurationDirect(c.duration);
    EXPECT_EQ(stem->GetMainCommand(&plain.rect), c.command) << c.duration;
  }
  // Deletion mode offers only what is there.
  EXPECT_TRUE(stem->IsOperationRealizable(&plain.rect, 0x40, 16434, 0));
  EXPECT_FALSE(stem->IsOperationRealizable(&plain.rect, 0x40, 16435, 0));
  EXPECT_TRUE(stem->IsOperationRealizable(&plain.rect, 0x40, 16439, 0));
  // Insertion mode: dots up to six, tremolo strokes between two stems only
  // with a partner.
  EXPECT_TRUE(stem->IsOperationRealizable(&plain.rect, 0x10, 16432, 0));
  // With one dot the same command was possible. At the limit there is no room for another, so it
  // is refused.
  stem->SetNumDotsDirect(DURATION_MAX_DOTS);
  EXPECT_FALSE(stem->IsOperationRealizable(&plain.rect, 0x10, 16432, 0));
  // No other stem has been put in the score, so there is no partner for a tremolo between two.
  EXPECT_FALSE(stem->IsOperationRealizable(&plain.rect, 0x10 | 0x100, 16564, 0));
}

TEST_F(StemEditing, RemovingOnAnAreaTakesOnlyThatSidesMarks) {
  CStemChunk* stem = n.Chord(0, 1000, QVF_QUARTER, {0x8004});
  CStemArticulation a;
  a.Set(CStemArticulation::kStaccato, -1);
  a.Set(CStemArticulation::kAccent, 1);
  stem->SetArticulationDirect(a);
  stem->SetFermataDirect(static_cast<unsigned char>(-1));
  AreaRect above(0x200);
  // The rectangle's area limits the removal to the staccato and the fermata; the accent below and
  // the head stay. Without a rectangle, as in the next test, the same call removes the whole stem.
  n.bench.ExpectRoundTrip("marks above", [&](CScoreOperator& op) { EXPECT_TRUE(stem->Remove(&op, &above.rect)); });
  EXPECT_EQ(stem->GetArticulation().Get(CStemArticulation::kStaccato), 0);
  EXPECT_EQ(stem->GetArticulation().Get(CStemArticulation::kAccent), 1);
  EXPECT_EQ(stem->GetFermata(), 0);
  EXPECT_EQ(stem->GetNumNotes(), 1);
}

TEST_F(StemEditing, DeletingAStemUndoesToEveryPropertyItHad) {
  CVerticalEventChunk* event = n.AddEvent(0, 1000);
  // A second stem stays in the event, so the event is not left empty by the deletion and can be
  // searched for the restored stem afterwards.
  n.AddStem(event, QVF_QUARTER, {0x8002});
  CStemChunk* stem = n.AddStem(event, QVF_HALF, {0x8004, 0x8006});
  CStemArticulation a;
  a.Set(CStemArticulation::kTenuto, 1);
  stem->SetArticulationDirect(a);
  stem->SetHeightDirect(-2000);
  stem->SetNumDotsDirect(2);
  stem->SetFermataDirect(1);
  stem->SetParamDirect(STEM_PARAM_HALF_BEAM, 0);  // the half beam turned to the other side
  stem->GetNoteOnPos(0)->SetAccidentalDirect(ACC_SHARP);
  // The identifier is noted before the deletion because the stem's pointer must not be used after
  // it. The restored stem is found by its identifier instead.
  const unsigned int id = stem->GetID();
  n.bench.ExpectRoundTrip("stem deletion", [&](CScoreOperator& op) { EXPECT_TRUE(stem->Remove(&op, nullptr)); });
  // The round trip ends with the redo, so the stem is gone at this point and one more undo brings
  // it back for the checks.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  auto* back = dynamic_cast<CStemChunk*>(event->FindSubChunkByID(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetHeight(), -2000);
  EXPECT_EQ(back->GetNumDots(), 2);
  EXPECT_EQ(back->GetArticulation().Get(CStemArticulation::kTenuto), 1);
  EXPECT_EQ(back->GetParam(STEM_PARAM_HALF_BEAM), 0);
  ASSERT_EQ(back->GetNumNotes(), 2);
  EXPECT_EQ(back->GetNoteOnPos(0)->GetAccidental(), ACC_SHARP);
}

TEST_F(StemEditing, APitchMoveAcrossStavesShiftsEachNotesClass) {
  CStemChunk* stem = n.Chord(0, 1000, QVF_QUARTER, {0x8004});
  CNoteChunk* above = n.AddNote(stem, 0x8002);
  above->ChangePitchDirect(NOTE_CLASS_ABOVE | 0x8002, true);
  // The call moves the pitches by one step and the chord by one staff. The own note 0x8004 becomes
  // 0x8005 drawn below, and the note drawn above, 0x8002, becomes 0x8003 on the own staff.
  n.bench.Do([&](CScoreOperator& op) { stem->MassPitchChange(&op, 1, 1); });
  ASSERT_EQ(stem->GetNumNotes(), 2);
  std::set<int> pitches;
  // The pitches go into a set because the order of the notes in the chord does not matter here.
  for (const CNoteChunk* note : stem->GetNotes().GetList()) pitches.insert(note->GetPitch());
  EXPECT_EQ(pitches, (std::set<int>{NOTE_CLASS_BELOW | 0x8005, NOTE_CLASS_OWN | 0x8003}));
}

// A load makes a visiting event for each event with a note drawn on the
// staff above or below, in that staff's measure, whichever staff it stands
// on; a load whose notes all stand on their own staves makes none.
TEST(LoadedCrossStaffNotes, MakeTheVisitingEventsAndNoOthersDo) {
  const struct {
    const char* name;
    int upperClass, lowerClass;  // of the second note of each staff's chord
    bool visitsUpper, visitsLower;
  } cases[] = {
      {"all notes on their own staves", NOTE_CLASS_OWN, NOTE_CLASS_OWN, false, false},
      {"a note of the lower staff drawn above", NOTE_CLASS_OWN, NOTE_CLASS_ABOVE, true, false},
      {"a note of the upper staff drawn below", NOTE_CLASS_BELOW, NOTE_CLASS_OWN, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditBench built;
    CSystemManager* grid = built.Grid();
    grid->InsertNewStaff(0u, 0, 1);
    grid->CreateMissingMeasures(1);
    ASSERT_EQ(grid->GetNumOfStaffs(), 2);
    CScoreIdGenerator& ids = built.m_Document.m_Generator;
    // Each chord has one head on its own staff and a second whose class the case decides. The
    // lambda returns nothing, so an ASSERT may be used in it.
    const auto chord = [&](int staff, int pos, int cls) {
      auto* event = new CVerticalEventChunk(ids.GetNewID());
      event->SetLogicalPos(pos);
      event->InsertSelfToMeasure(grid->GetSystemRef(0)->GetMeasureRef(staff));
      auto* stem = new CStemChunk(ids.GetNewID(), QVF_QUARTER, 0);
      ASSERT_TRUE(stem->InsertSelfToVE(event));
      static_cast<CNoteChunk*>(stem->CreateNote(ids.GetNewID()))->ChangePitchDirect(OwnPitch(0x8004), true);
      static_cast<CNoteChunk*>(stem->CreateNote(ids.GetNewID()))->ChangePitchDirect(cls | 0x8002, true);
    };
    chord(0, 1000, c.upperClass);
    chord(1, 2000, c.lowerClass);
    GiveStavesTheirNameChunks(built.m_Score);
    // The score is written out as a file and read into another one, because the visiting events
    // have to come from the load and not from the way the notes were set here.
    ReloadedScore loaded(ScoreFileBytes(built.m_Score));
    ASSERT_TRUE(loaded.ok);
    CSystem* bar = loaded.score.GetPart(0)->GetSystemManager()->GetSystemRef(0);
    CMeasure* upper = bar->GetMeasureRef(0);
    CMeasure* lower = bar->GetMeasureRef(1);
    // The type is given to the search, so what comes back is a visiting event or null, and the
    // cast fits both.
    auto* inUpper = static_cast<CVisitingVe*>(upper->GetFirstChunk(CVisitingVe::kType));
    auto* inLower = static_cast<CVisitingVe*>(lower->GetFirstChunk(CVisitingVe::kType));
    EXPECT_EQ(inUpper != nullptr, c.visitsUpper);
    EXPECT_EQ(inLower != nullptr, c.visitsLower);
    // The visiting event stands in one staff's measure while its owner, the event that really
    // holds the note, is still in the other's.
    if (inUpper != nullptr) EXPECT_EQ(inUpper->GetOwner()->GetMeasure(), lower);
    if (inLower != nullptr) EXPECT_EQ(inLower->GetOwner()->GetMeasure(), upper);
  }
}

TEST_F(StemEditing, SplittingAChordGivesTheLowerHalfToANewStemGoingDown) {
  CVerticalEventChunk* event = n.AddEvent(0, 1000);
  CStemChunk* stem = n.AddStem(event, QVF_QUARTER, {0x8000, 0x8002, 0x8004, 0x8006});
  // The stem starts out pointing down, so the check that it points up afterwards shows that the
  // split itself turns it.
  stem->SetHeightDirect(-1792);
  stem->SetNumDotsDirect(1);
  n.bench.ExpectRoundTrip("split", [&](CScoreOperator& op) { stem->SplitVoice(&op); });
  ASSERT_EQ(event->GetVoicesCount(true), 2);
  CStemChunk* lower = static_cast<CStemChunk*>(event->GetStem(1));
  EXPECT_FALSE(stem->IsInverted());
  EXPECT_TRUE(lower->IsInverted());
  EXPECT_EQ(lower->GetNumDots(), 1);
  // The four heads are divided in the middle: 0x8004 and 0x8006 stay with the old stem, 0x8000 and
  // 0x8002 go to the new one. The dot is copied to the new stem.
  EXPECT_EQ(stem->GetMinNotePitch(), OwnPitch(0x8004));
  EXPECT_EQ(lower->GetMaxNotePitch(), OwnPitch(0x8002));
  // An odd chord is left alone.
  CStemChunk* odd = n.Chord(0, 3000, QVF_QUARTER, {0x8000, 0x8002, 0x8004});
  n.bench.Do([&](CScoreOperator& op) { odd->SplitVoice(&op); });
  EXPECT_EQ(odd->GetVerticalEvent()->GetVoicesCount(false), 1);
}

TEST_F(StemEditing, ClonedNotesKeepTheStaffTheyAreDrawnOn) {
  CVerticalEventChunk* event = n.AddEvent(0, 1000);
  CStemChunk* a = n.AddStem(event, QVF_QUARTER, {0x8004});
  CStemChunk* b = n.AddStem(event, QVF_QUARTER, {0x8004});
  // The class is part of the pitch value, so this head differs from an own-staff head on the same
  // step 0x8008. The lookups below find the clone with its class and find nothing without it.
  n.AddNote(b, 0x8008)->ChangePitchDirect(NOTE_CLASS_BELOW | 0x8008, true);
  n.bench.Do([&](CScoreOperator& op) { a->CloneNotesFrom(&op, b); });
  ASSERT_EQ(a->GetNumNotes(), 2);  // the shared step is not doubled
  EXPECT_NE(a->FindNote(NOTE_CLASS_BELOW | 0x8008), nullptr);
  EXPECT_EQ(a->FindNote(0x8008), nullptr);
}

TEST_F(StemEditing, TremoloPartnersNeedLikeUnbeamedStemsOfOneVoice) {
  // The second and third cases differ in nothing but the beam, so the beam alone rules the partner
  // out. In the last case the values are unlike.
  struct Case {
    QVF_DURATION first, second;
    bool beamed;
    bool partner;
  } const cases[] = {{QVF_QUARTER, QVF_QUARTER, false, true},
                     {QVF_EIGHTH, QVF_EIGHTH, false, true},
                     {QVF_EIGHTH, QVF_EIGHTH, true, false},
                     {QVF_QUARTER, QVF_HALF, false, false}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    // Two cases share a bar, half a bar apart: the first pair stands at 1000 and 8000, the second
    // at 17000 and 24000. Later pairs do not exist yet when a case is checked, so they cannot
    // become its partner.
    const int bar = i / 2, pos = (i % 2) * 16000;
    CStemChunk* a = n.Chord(bar, pos + 1000, c.first, {0x8004});
    CStemChunk* b = n.Chord(bar, pos + 8000, c.second, {0x8004});
    if (c.beamed) {
      CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
      beam->AssociateDirect(a);
      beam->AssociateDirect(b);
    }
    EXPECT_EQ(a->GetLongTremoloCandidate(), c.partner ? b : nullptr);
    ++i;
  }
}

TEST_F(StemEditing, TiesOnAWholeChordInsertAndDeleteAsOneActionEach) {
  CStemChunk* a = n.Chord(0, 1000, QVF_QUARTER, {0x8002, 0x8004});
  // The second chord has one head more than the first. It has no match in the first chord, and
  // that does not prevent the tie.
  CStemChunk* b = n.Chord(0, 9000, QVF_QUARTER, {0x8002, 0x8004, 0x8006});
  EXPECT_TRUE(a->CanInsertMultiTie());
  EXPECT_FALSE(b->CanInsertMultiTie());  // nothing follows
  // The helper undoes a single step and expects the old bytes back, so both ties must have been
  // recorded as one action.
  ExpectRoundTripLaidOut([&](CScoreOperator& op) { a->InsertMultiTie(&op, false); });
  // The heads are tied now, so there is nothing left to insert and deletion becomes possible
  // instead.
  EXPECT_FALSE(a->CanInsertMultiTie());
  EXPECT_TRUE(a->CanDeleteMultiTie());
  for (const CNoteChunk* note : a->GetNotes().GetList()) {
    ASSERT_NE(note->GetTieOut(), nullptr);
    EXPECT_EQ(note->GetTieOut()->GetSecondNote()->GetStem(), b);
  }
  ExpectRoundTripLaidOut([&](CScoreOperator& op) { a->DeleteMultiTie(&op); });
  EXPECT_FALSE(a->CanDeleteMultiTie());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
