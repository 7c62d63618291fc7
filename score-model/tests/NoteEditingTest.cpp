// Editing noteheads: tie and glissando partners, ties refused, removal of
// the accidental or the note with undo, the head's drag with audition, the
// commands of head and accidental, and paste into another stem.
#include <gtest/gtest.h>

#include <vector>

#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CGlissChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/INoteAudition.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/ClipboardData.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Stores the sounding pitch of each note it is asked to play, so a test can both count the
// auditions and compare what was heard. The pitch is read during the call, which means it reflects
// the note as it stood at that moment and not after later edits.
class RecordingAudition : public INoteAudition {
 public:
  void PlayNote(CNoteBaseChunk* note) override { played.push_back(note->GetMidiPitch(false)); }
  std::vector<int> played;
};

class NoteEditing : public ::testing::Test {
 protected:
  // The audition is registered through a static setter, so the registered pointer must not outlive
  // the fixture. The members are already built when this body runs and still alive when the
  // destructor body resets the pointer to null.
  NoteEditing() { INoteAudition::Set(&audition); }
  ~NoteEditing() override { INoteAudition::Set(nullptr); }
  // Rectangles and shape points are handed around as integer indices into these two pools, and
  // GetAt turns an index back into the object.
  CRectManager<CStaffRect> pool;
  CRectManager<CEditShapePoint> points;
  NotationBench n;
  RecordingAudition audition;
};

TEST_F(NoteEditing, ATiePartnerLiesAtMostTwoBarsOn) {
  // The bench starts with bars 0 to 2, so a fourth bar is needed to place a note three bars after
  // bar 0.
  n.bench.Grid()->InsertNewSystem(3, 1000, BarlineType(0));
  CNoteChunk* note = n.Chord(0, 20000, QVF_WHOLE, {0x8004})->GetFirstNote2();
  CNoteChunk* far = n.Chord(3, 0, QVF_QUARTER, {0x8004})->GetFirstNote2();
  EXPECT_EQ(note->FindTiePairCandidate(), nullptr);  // three bars on
  // Bar 2 is the furthest bar still searched from bar 0. The new note also becomes the backward
  // partner of the one in bar 3, which lies only one bar later.
  CNoteChunk* twoOn = n.Chord(2, 0, QVF_QUARTER, {0x8004})->GetFirstNote2();
  EXPECT_EQ(note->FindTiePairCandidate(), twoOn);
  EXPECT_EQ(twoOn->FindTiePairCandidateBack(), note);
  EXPECT_EQ(far->FindTiePairCandidateBack(), twoOn);
  // A different pitch is no partner.
  n.Chord(3, 10000, QVF_QUARTER, {0x8005});
  EXPECT_EQ(far->FindTiePairCandidate(), nullptr);
  // This tie has to exist before the refusals below can be checked: note now has its leaving tie,
  // and twoOn has an arriving one.
  n.bench.Do([&](CScoreOperator& op) { EXPECT_TRUE(note->InsertTie(&op, false)); });
  EXPECT_FALSE(note->CanInsertTie());
  // A tie towards a note whose arriving tie already starts at a note.
  CNoteChunk* before = n.Chord(0, 10000, QVF_QUARTER, {0x8004})->GetFirstNote2();
  n.bench.Do([&](CScoreOperator& op) { EXPECT_EQ(before->TieWith(&op, twoOn, false), nullptr); });
}

TEST_F(NoteEditing, ATieCurvesByTheHeadsPlaceAndAGlissandoTakesTheSameIndex) {
  // The lower heads share step 0x8002 and can be tied. The upper heads differ, 0x8008 against
  // 0x8006, so only their common index 1 can pair them for the glissando.
  CStemChunk* a = n.Chord(0, 1000, QVF_QUARTER, {0x8002, 0x8008});
  CStemChunk* b = n.Chord(0, 9000, QVF_QUARTER, {0x8002, 0x8006});
  CTieChunkData* low = nullptr;
  n.bench.Do([&](CScoreOperator& op) { low = a->GetNoteOnPos(0)->TieWith(&op, b->GetNoteOnPos(0), false); });
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->GetProperty(TIE_PROPERTY_BELOW), 1);
  EXPECT_EQ(b->GetNoteOnPos(0)->GetTieIn(), low);
  CNoteChunk* top = a->GetNoteOnPos(1);
  EXPECT_EQ(top->FindGlissandoPairCandidate(), b->GetNoteOnPos(1));
  n.bench.Do([&](CScoreOperator& op) { top->InsertGlissando(&op); });
  EXPECT_EQ(top->GetNextGlissandoNote(), b->GetNoteOnPos(1));
  EXPECT_EQ(b->GetNoteOnPos(1)->GetPrevGlissandoNote(), top);
  EXPECT_FALSE(top->CanInsertGlissando());
}

TEST_F(NoteEditing, RemovingTheAccidentalKeepsTheNote) {
  CStemChunk* stem = n.Chord(0, 1000, QVF_QUARTER, {0x8004});
  CNoteChunk* note = n.AddNote(stem, 0x8006, ACC_SHARP);
  CNoteChunk* plain = stem->GetNoteOnPos(0);
  std::list<int> rects;
  // The list receives one pool index per rectangle: the head first, then the accidental if the
  // note has one.
  plain->CalculateRect(&pool, 80, 500, rects);
  EXPECT_EQ(rects.size(), 1u);  // no accidental, no rectangle for it
  int top = 0, bottom = 0, width = 0;
  plain->GetAccidentalSizes(top, bottom, width);
  EXPECT_EQ(top + bottom + width, 0);
  // The list is emptied so that the count of two covers the sharpened note alone.
  rects.clear();
  note->CalculateRect(&pool, 80, 500, rects);
  ASSERT_EQ(rects.size(), 2u);
  CStaffRect* accidental = pool.GetAt(rects.back());
  EXPECT_EQ(accidental->GetFlags(), 0x100u);
  EXPECT_EQ(note->GetMainCommand(accidental), 16416u);
  EXPECT_EQ(note->GetSubCommand4(accidental), 0u);
  EXPECT_TRUE(note->IsOperationRealizable(accidental, 0x40, 0, 0));
  // The rectangle selects what is removed: the accidental's own rectangle takes away only the
  // accidental, while null, as in the next test, removes the whole note. The checks afterwards
  // rely on the round trip ending with the edit applied.
  n.bench.ExpectRoundTrip("accidental", [&](CScoreOperator& op) { EXPECT_TRUE(note->Remove(&op, accidental)); });
  EXPECT_EQ(note->GetAccidental(), ACC_NONE);
  EXPECT_EQ(stem->GetNumNotes(), 2);
}

TEST_F(NoteEditing, ADeletedNoteComesBackWithItsIdentifierPitchAndAccidental) {
  CStemChunk* stem = n.Chord(0, 1000, QVF_QUARTER, {0x8004});
  CNoteChunk* note = n.AddNote(stem, 0x8006, ACC_SHARP);
  note->SetNotehead(nullptr, 2);
  // The identifier is saved before the removal because the restored note is looked up by it, not
  // through the old pointer.
  const unsigned int id = note->GetID();
  n.bench.ExpectRoundTrip("note", [&](CScoreOperator& op) { EXPECT_TRUE(note->Remove(&op, nullptr)); });
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  auto* back = dynamic_cast<CNoteChunk*>(stem->FindSubChunkByID(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPitch(), OwnPitch(0x8006));
  EXPECT_EQ(back->GetAccidental(), ACC_SHARP);
  EXPECT_EQ(back->GetNotehead(), 2);
}

TEST_F(NoteEditing, DraggingAHeadMovesItAndSoundsTheNewPitch) {
  CStemChunk* stem = n.Chord(0, 1000, QVF_QUARTER, {0x8004});
  CNoteChunk* note = stem->GetFirstNote2();
  std::list<int> rects;
  note->CalculateRect(&pool, 80, 500, rects);
  std::list<int> ids;
  note->CreateEditShapePoints(&points, ids, pool.GetAt(rects.front()));
  ASSERT_EQ(ids.size(), 1u);
  CEditShapePoint* point = points.GetAt(ids.front());
  EXPECT_EQ(point->GetKind(), 6);
  // Vertical positions of the point are pitches times 256. Dragging from step 0x8004 to 0x8006
  // therefore raises y by 2 * 256 = 512.
  EXPECT_EQ(point->GetY(), OwnPitch(0x8004) * 256);
  n.bench.Do([&](CScoreOperator& op) { note->RealizeMoveTo(point, 0, OwnPitch(0x8006) * 256, &op); });
  EXPECT_EQ(note->GetPitch(), OwnPitch(0x8006));
  ASSERT_EQ(audition.played.size(), 1u);
  EXPECT_EQ(audition.played[0], note->GetMidiPitch(false));
  // The same target is realised again. The pitch already matches, so the list must stay at one
  // entry.
  n.bench.Do([&](CScoreOperator& op) { note->RealizeMoveTo(point, 0, OwnPitch(0x8006) * 256, &op); });
  EXPECT_EQ(audition.played.size(), 1u);  // no change, no sound
}

TEST_F(NoteEditing, APastedNoteOnTheStaffAboveStaysHomeWithoutOne) {
  CStemChunk* source = n.Chord(0, 1000, QVF_QUARTER, {0x8004});
  CNoteChunk* note = n.AddNote(source, 0x8002, ACC_FLAT);
  note->ChangePitchDirect(NOTE_CLASS_ABOVE | 0x8002, true);
  note->SetNotehead(nullptr, 3);
  // The target stem starts without notes, and its staff has no staff above it, so the copy must
  // change to the own-staff class while keeping step 0x8002.
  CStemChunk* target = n.Chord(1, 1000, QVF_QUARTER, {});
  CPasteAssociationsMap map;
  ClipboardData clip;
  clip.flags[ClipboardData::kSignatures] = true;  // keep the written pitch
  n.bench.Do([&](CScoreOperator& op) { note->PasteCopyOfSelfToStemChunk(target, &op, &map, &clip); });
  // Pasting records the copy in the map under the source note's identifier, which is how the test
  // gets hold of it.
  auto* copy = dynamic_cast<CNoteChunk*>(map.find(note->GetID()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetStem(), target);
  EXPECT_EQ(copy->GetPitch(), OwnPitch(0x8002));
  EXPECT_EQ(copy->GetAccidental(), ACC_FLAT);
  EXPECT_EQ(copy->GetNotehead(), 3);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
