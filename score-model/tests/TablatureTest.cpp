// Tablature: strings and frets chosen by scoring every assignment, typed
// and dragged fret numbers, voices 0 and 1, removal and pastes, the
// rectangles and what is drawn, the beam left out while the drawing context
// suppresses it, and the records of notes and chords in every file version.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/atoms/COpNoteIns.h"
#include "score-model/atoms/COpNoteParam.h"
#include "score-model/atoms/COpStemIns.h"
#include "score-model/elements/CBeamChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTabulatureVEOrganizer.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The open strings of a six-string tablature staff as written, lowest
// first.
const int kOpen[] = {52, 57, 62, 67, 71, 76};

// Records drawing calls as text, in call order, so a test can compare a whole drawing with a list
// of strings. Arguments left out of a string, such as the coordinates of the frame and the beam,
// are not checked by any test here.
class TabDC : public CScoreDC {
 public:
  void SetDefaultColor(unsigned long flags, int, unsigned long) override { calls.push_back("color " + std::to_string(flags)); }
  void RestoreColor(int) override { calls.push_back("restore"); }
  // The string puts the fret first, although the parameters come as x, pitch, fret.
  void DrawTabulatureNote(int x, int pitch, int fret) override {
    calls.push_back("fret " + std::to_string(fret) + " x" + std::to_string(x) + " at " + std::to_string(pitch));
  }
  void DrawTabulatureNoteFrame(int, int, int, int) override { calls.push_back("frame"); }
  void DrawTabulatureDuration(int x, int duration, int dots, bool above) override {
    calls.push_back("rhythm " + std::to_string(duration) + "." + std::to_string(dots) + " x" + std::to_string(x) +
                    (above ? " above" : " below"));
  }
  void DrawBeam(int count, int, int, int, int, int, int, bool, bool) override {
    calls.push_back("beam " + std::to_string(count));
  }
  std::vector<std::string> calls;
};

// Gives the tests a score whose first three measures are six-line tablature, with helpers that
// build chords directly, outside the undo history.
class Tablature : public ::testing::Test {
 protected:
  void SetUp() override {
    // The six lines are set before the clef goes in; kOpen has one open sound for each of them.
    for (int bar = 0; bar < 3; ++bar) n.Measure(bar)->AutoSetupNumLines(6);
    COpClefIns::DoIt(n.Measure(0), 0, n.NewID());
    n.Measure(0)->GetBeginingClef()->SetClefTypeDirect(CLEF_TABLATURE);
    first = n.Measure(0)->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
  }
  // A chord in the voice of a new event with (line, fret) notes.
  CTabulatureStemChunk* Chord(int pos, int voice, QVF_DURATION d, std::vector<std::pair<int, int>> notes,
                              CVerticalEventChunk* event = nullptr) {
    // With an event passed in, pos is ignored and the chord joins that event. This is how a second
    // voice is put beside an existing chord.
    if (event == nullptr) event = n.AddEvent(0, pos);
    CTabulatureStemChunk* stem = CTabulatureStemChunk::Create(nullptr, event, voice, d);
    EXPECT_NE(stem, nullptr);
    for (auto [line, fret] : notes) {
      // The line is taken as given, without a search for a better string, so several notes may
      // start on the same one. The seven-note test relies on this.
      CTabulatureNoteChunk* note = CTabulatureNoteChunk::CreateOnLine(nullptr, stem, line);
      note->SetParamDirect(NOTE_PARAM_FRET, fret);
    }
    return stem;
  }
  // Returns the note at index i in the chord's list order, which the tests expect to match the
  // order given to Chord. The index must be below the number of notes, since the iterator is
  // advanced unchecked.
  static CTabulatureNoteChunk* Note(CTabulatureStemChunk* stem, int i = 0) {
    auto it = stem->GetNotes().begin();
    std::advance(it, i);
    return *it;
  }

  // Members are destroyed in reverse order, so both rectangle pools outlive the bench and the
  // score in it.
  CRectManager<CStaffRect> pool;
  CRectManager<CEditShapePoint> points;
  NotationBench n;
  int first = 0;
};

TEST_F(Tablature, OneNoteTakesTheStringWithTheBestScore) {
  for (int line = 0; line < 6; ++line) EXPECT_EQ(n.Measure(0)->GetMidiPitchForTabulature(line, 0), kOpen[line]);
  struct Case {
    int pitch, line, fret;
  } const cases[] = {{52, 0, 0}, {57, 1, 0}, {59, 1, 2}, {64, 2, 2}, {70, 3, 3}, {81, 5, 5}, {88, 5, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    CTabulatureStemChunk* stem = Chord(0, 0, QVF_QUARTER, {{3, 0}});
    Note(stem)->SetMidiPitch(c.pitch, nullptr);
    EXPECT_EQ(Note(stem)->GetLine(), c.line);
    EXPECT_EQ(Note(stem)->GetFret(), c.fret);
    EXPECT_EQ(Note(stem)->GetMidiPitch(false), c.pitch);
    // The event goes before the next round, so each chord at position 0 is scored without the
    // notes of the one before.
    stem->GetVerticalEvent()->RemoveSelfFromMeasure(n.Measure(0), true, nullptr);
  }
  // A sound below the lowest string leaves the note where it was.
  CTabulatureNoteChunk* low = Note(Chord(0, 0, QVF_QUARTER, {{3, 0}}));
  low->SetMidiPitch(kOpen[0] - 1, nullptr);
  EXPECT_EQ(low->GetLine(), 3);
  EXPECT_EQ(low->GetFret(), 0);
  low->GetParent()->GetVerticalEvent()->RemoveSelfFromMeasure(n.Measure(0), true, nullptr);
  // Six strings, one note: six assignments.
  CTabulatureStemChunk* stem = Chord(0, 0, QVF_QUARTER, {{0, 7}});
  CTabulatureVEOrganizer organizer;
  organizer.Organize(nullptr, stem->GetVerticalEvent(), 0);
  EXPECT_EQ(organizer.GetPossibilities().size(), 6u);
}

TEST_F(Tablature, TheBaseFretIsTheLowestFretAboveZero) {
  // The open string's 0 is skipped and the smaller of 9 and 7 is the result.
  EXPECT_EQ(Chord(0, 0, QVF_QUARTER, {{0, 0}, {1, 9}, {2, 7}})->GetVerticalEvent()->Tabulature_GetBaseFret(), 7);
  // With open strings alone there is no base fret, and the largest 32-bit int stands for that.
  // Callers must test for it before doing arithmetic with the result.
  EXPECT_EQ(Chord(4096, 0, QVF_QUARTER, {{0, 0}})->GetVerticalEvent()->Tabulature_GetBaseFret(), 0x7fffffff);
  // A chord without notes still marks its event as tablature.
  EXPECT_TRUE(Chord(8192, 0, QVF_QUARTER, {})->GetVerticalEvent()->HasTabulatureStems());
}

TEST_F(Tablature, AChordOfSevenNotesOnSixStringsLosesItsHighest) {
  CTabulatureStemChunk* stem = Chord(0, 0, QVF_WHOLE, {{0, 0}, {0, 5}, {0, 10}, {0, 15}, {0, 19}, {0, 24}, {0, 30}});
  stem->GetVerticalEvent()->ManageTabulaturePositions(nullptr);
  ASSERT_EQ(stem->GetNotes().size(), 6u);
  std::vector<int> sounds;
  for (CTabulatureNoteChunk* note : stem->GetNotes()) {
    sounds.push_back(note->GetMidiPitch(false));
    EXPECT_EQ(note->GetFret(), 0);
    // Fret 0 and this check together prove that each note reached the string whose open sound it
    // has, rather than merely some free string.
    EXPECT_EQ(note->GetMidiPitch(false), kOpen[note->GetLine()]);
  }
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kOpen[0] + 30), 0);
}

TEST_F(Tablature, TypedDigitsMakeTheFret) {
  struct Case {
    bool frame;
    // Digits append to the fret, so 1 then 2 gives 12, but a further 5 gives 25 and not 125. With
    // the entry frame on, the first digit replaces the old fret: 3 becomes 7, not 37. Deleting
    // takes the last digit off, 25 to 2.
    std::vector<int> digits;
    int deletes, fret;
  } const cases[] = {{false, {1, 2}, 0, 12}, {false, {1, 2, 5}, 0, 25}, {true, {7}, 0, 7}, {false, {2, 5}, 1, 2}};
  CTabulatureNoteChunk* note = Note(Chord(0, 0, QVF_QUARTER, {{2, 0}}));
  for (const Case& c : cases) {
    note->SetParamDirect(NOTE_PARAM_FRET, c.frame ? 3 : 0);
    note->SetEntryFrame(c.frame);
    for (int digit : c.digits) note->AddNum(&n.bench.m_Operator, digit);
    for (int i = 0; i < c.deletes; ++i) note->DelNum(&n.bench.m_Operator);
    EXPECT_EQ(note->GetFret(), c.fret);
  }
  // Each digit is one undoable action.
  const int fret = note->GetFret();
  note->SetEntryFrame(false);
  note->AddNum(&n.bench.m_Operator, 4);
  // A single Undo must bring back exactly the fret read above, which is 2 from the last case, and
  // not reach into the digits typed before it.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(note->GetFret(), fret);
}

TEST_F(Tablature, DraggingANumberMovesItOneStringKeepingItsSound) {
  CTabulatureStemChunk* stem = Chord(0, 0, QVF_QUARTER, {{2, 9}, {4, 1}});
  CTabulatureNoteChunk* note = Note(stem, 0);
  CTabulatureNoteChunk* other = Note(stem, 1);
  std::list<int> rects, indices;
  // The rectangles have to exist before the edit point is made, because the point is created from
  // the note's own rectangle.
  stem->CalculateChunkRectangles(&pool, -1, 200, 0, rects, 0);
  note->CreateEditShapePoints(&points, indices, note->GetSingleStaffRect());
  ASSERT_EQ(indices.size(), 1u);
  CEditShapePoint* point = points.GetAt(indices.front());
  EXPECT_EQ(point->GetY(), note->GetPitch() * 256);
  const int sound = note->GetMidiPitch(false), otherSound = other->GetMidiPitch(false);
  struct Step {
    int steps, line, otherLine;
  } const steps[] = {{1, 2, 4}, {-2, 1, 4}, {2, 2, 4}, {2, 3, 4}, {2, 4, 3}, {-5, 3, 4}};
  for (const Step& step : steps) {
    // The target is measured from the note's present pitch, so the steps build on each other and
    // their order matters.
    n.bench.Do([&](CScoreOperator& op) { note->RealizeMoveTo(point, 0, (note->GetPitch() + step.steps) * 256, &op); });
    EXPECT_EQ(note->GetLine(), step.line) << step.steps;
    EXPECT_EQ(other->GetLine(), step.otherLine) << step.steps;
    // Each keeps its sound.
    EXPECT_EQ(note->GetMidiPitch(false), sound);
    EXPECT_EQ(other->GetMidiPitch(false), otherSound);
  }
}

TEST_F(Tablature, VoicesAreTakenModuloTwo) {
  CTabulatureStemChunk* stem = Chord(0, 0, QVF_HALF, {{0, 3}, {2, 2}});
  // The dot is there to show that a chord newly made for the other voice takes over the dots as
  // well as the duration.
  stem->ChangeDots(nullptr, 1, false);
  CVerticalEventChunk* event = stem->GetVerticalEvent();
  CTabulatureNoteChunk* note = Note(stem, 1);
  // Voice 3 lands in voice 1, as 3 modulo 2 is 1. The checks below read the moved note, so they
  // depend on the round trip ending with the change in force.
  n.bench.ExpectRoundTrip("note to voice 1", [&](CScoreOperator& op) { note->ChangeVoice(&op, 3); });
  auto* moved = dynamic_cast<CTabulatureStemChunk*>(event->GetStem(1));
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(moved->IsInverted());
  ASSERT_EQ(moved->GetNotes().size(), 1u);
  EXPECT_EQ(moved->GetDuration(), QVF_HALF);
  EXPECT_EQ(moved->GetNumDots(), 1);
  EXPECT_EQ(stem->GetNotes().size(), 1u);
  // The last note of a chord takes its chord along.
  CTabulatureStemChunk* alone = Chord(4096, 0, QVF_QUARTER, {{1, 1}});
  CTabulatureNoteChunk* single = Note(alone);
  single->ChangeVoice(&n.bench.m_Operator, 1);
  EXPECT_EQ(alone->GetVoice(), 1);
  // The chord itself changed voice; no second chord was made and no empty one was left in voice 0.
  EXPECT_EQ(single->GetParent(), alone);
  // A slot that holds a rest refuses the note.
  CTabulatureStemChunk* beside = Chord(8192, 0, QVF_QUARTER, {{1, 1}, {2, 2}});
  auto* rest = new CRestChunk(n.NewID(), QVF_QUARTER, 0);
  rest->SetVoice(1);
  ASSERT_TRUE(rest->InsertSelfToVE(beside->GetVerticalEvent()));
  Note(beside)->ChangeVoice(&n.bench.m_Operator, 1);
  EXPECT_EQ(beside->GetNotes().size(), 2u);
}

TEST_F(Tablature, RemovalAndTheAtomsRoundTrip) {
  CTabulatureStemChunk* stem = Chord(0, 0, QVF_QUARTER, {{0, 3}, {3, 2}});
  // A second voice on the same event, so that undoing the event's removal has two chords to bring
  // back.
  CTabulatureStemChunk* below = Chord(0, 1, QVF_EIGHTH, {{1, 0}}, stem->GetVerticalEvent());
  n.bench.ExpectAtomRoundTrip("chord insertion", [&] {
    // Slots 0 and 1 of this event are already taken, hence slot 2 for the inserted chord.
    return new COpStemIns(stem->GetVerticalEvent(), 2, CTabulatureStemChunk::kType, QVF_HALF, n.NewID());
  });
  n.bench.ExpectAtomRoundTrip("note insertion", [&] { return new COpNoteIns(below, n.NewID()); });
  n.bench.ExpectAtomRoundTrip("fret", [&] { return new COpNoteParam(Note(stem), NOTE_PARAM_FRET, 9); });
  n.bench.ExpectAtomRoundTrip("line", [&] { return new COpNoteParam(Note(stem), NOTE_PARAM_LINE, 4); });
  n.bench.ExpectRoundTrip("note removal", [&](CScoreOperator& op) { EXPECT_TRUE(Note(stem, 1)->Remove(&op)); });
  n.bench.ExpectRoundTrip("sound", [&](CScoreOperator& op) { Note(stem)->SetMidiPitch(60, &op); });
  // A note keeps its velocity, whether its chord or its whole event goes.
  Note(below)->SetBaseVelocityDirect(30);
  // The two velocities differ from each other, so restoring one note's value to the other cannot
  // go unnoticed.
  Note(stem)->SetBaseVelocityDirect(110);
  n.bench.ExpectRoundTrip("chord removal", [&](CScoreOperator& op) { EXPECT_TRUE(below->Remove(&op)); });
  n.bench.ExpectRoundTrip("event removal",
                          [&](CScoreOperator& op) { EXPECT_TRUE(stem->GetVerticalEvent()->Remove(&op, nullptr)); });
  // The only note removed through its own rectangle takes the whole event.
  CTabulatureStemChunk* single = Chord(16384, 0, QVF_QUARTER, {{2, 2}});
  std::list<int> rects;
  single->CalculateChunkRectangles(&pool, -1, 200, 0, rects, 0);
  // The ID is read beforehand, because the event is looked up by it after the removal has taken it
  // out of the measure.
  const unsigned int event = single->GetVerticalEvent()->GetID();
  // Passing the rectangle selects the removal that goes on to the event. The removal without one,
  // used above, was tried on a chord that kept another note.
  n.bench.Do([&](CScoreOperator& op) { EXPECT_TRUE(Note(single)->Remove(&op, Note(single)->GetSingleStaffRect())); });
  EXPECT_EQ(n.Measure(0)->FindChunkByID(event), nullptr);
}

TEST_F(Tablature, PastesOntoTablatureAndOntoAStaff) {
  CTabulatureStemChunk* stem = Chord(0, 0, QVF_QUARTER, {{1, 3}, {4, 1}});
  // A chord stores its sounds before it is pasted, here and for the staff chord below. Strings and
  // frets have no counterpart on an ordinary staff, where the sound is what must survive.
  stem->StoreMidiPitches();
  CVerticalEventChunk* target = n.AddEvent(0, 16384);
  CPasteAssociationsMap map;
  n.bench.Do([&](CScoreOperator& op) { stem->PasteCopyOfSelfToVerticalEventChunk(target, 1, &op, &map, nullptr); });
  auto* copy = dynamic_cast<CTabulatureStemChunk*>(target->GetStem(1));
  ASSERT_NE(copy, nullptr);
  // The map leads from the ID of an original to its copy, for the chord and for its notes alike.
  EXPECT_EQ(map.find(stem->GetID()), copy);
  ASSERT_EQ(copy->GetNotes().size(), 2u);
  EXPECT_EQ(Note(copy, 1)->GetLine(), 4);
  EXPECT_EQ(Note(copy, 1)->GetFret(), 1);
  EXPECT_EQ(map.find(Note(stem, 1)->GetID()), Note(copy, 1));

  // A staff of its own (treble clef) receives notes of the same sound.
  CSystemManager* grid = n.bench.Grid();
  CStaff* own = n.Staff();
  grid->InsertNewStaff(0u, 0, 1);
  grid->CreateMissingMeasures(1);
  CMeasure* other = grid->GetSystemRef(0)->GetMeasureRef(0);
  // Either staff may come first in the system after the insertion, so the measure is chosen by its
  // staff and not by its index.
  if (other->GetStaff() == own) other = grid->GetSystemRef(0)->GetMeasureRef(1);
  ASSERT_FALSE(other->IsTabulatureMeasure());
  COpClefIns::DoIt(other, 0, n.NewID());
  other->GetBeginingClef()->SetClefTypeDirect(CLEF_TREBLE);
  auto* event = new CVerticalEventChunk(n.NewID());
  event->InsertSelfToMeasure(other);
  n.bench.Do([&](CScoreOperator& op) { stem->PasteCopyOfSelfToVerticalEventChunk(event, 0, &op, &map, nullptr); });
  auto* staffStem = dynamic_cast<CStemChunk*>(event->GetStem(0));
  ASSERT_NE(staffStem, nullptr);
  ASSERT_EQ(staffStem->GetNumNotes(), 2);
  std::vector<int> sounds;
  for (const CNoteChunk* note : staffStem->GetNotes().GetList()) sounds.push_back(const_cast<CNoteChunk*>(note)->GetMidiPitch(false));
  // Sorted because the order of notes in the list is not what is being tested; the sounds are 60
  // (57 + 3) and 72 (71 + 1).
  std::sort(sounds.begin(), sounds.end());
  EXPECT_EQ(sounds, (std::vector<int>{kOpen[1] + 3, kOpen[4] + 1}));

  // And the staff's chord back onto the tablature, in voices 0 and 1 only.
  staffStem->StoreMidiPitches();
  CVerticalEventChunk* back = n.AddEvent(0, 24000);
  n.bench.Do([&](CScoreOperator& op) {
    staffStem->PasteCopyOfSelfToVerticalEventChunk(back, 1, &op, &map, nullptr);
    staffStem->PasteCopyOfSelfToVerticalEventChunk(back, 2, &op, &map, nullptr);
  });
  auto* fretted = dynamic_cast<CTabulatureStemChunk*>(back->GetStem(1));
  ASSERT_NE(fretted, nullptr);
  // The refused paste into voice 2 comes second and must not disturb the entry that the paste into
  // voice 1 made.
  EXPECT_EQ(map.find(staffStem->GetID()), fretted);
  std::vector<int> frettedSounds;
  for (CTabulatureNoteChunk* note : fretted->GetNotes()) frettedSounds.push_back(note->GetMidiPitch(false));
  std::sort(frettedSounds.begin(), frettedSounds.end());
  // Sounds alone are compared, since a staff chord carries no strings and the tablature is free to
  // choose them.
  EXPECT_EQ(frettedSounds, sounds);
  EXPECT_EQ(back->GetStem(2), nullptr) << "a tablature holds voices 0 and 1";
}

TEST_F(Tablature, MergingEventsJoinsTheChordsOfAVoiceStringByString) {
  CTabulatureStemChunk* target = Chord(8000, 0, QVF_QUARTER, {{0, 3}});
  CTabulatureStemChunk* moving = Chord(8100, 0, QVF_EIGHTH, {{2, 5}, {0, 7}});
  CVerticalEventChunk* into = target->GetVerticalEvent();
  CVerticalEventChunk* from = moving->GetVerticalEvent();
  n.bench.ExpectRoundTrip("merge", [&](CScoreOperator& op) { from->MoveAllTo(&op, into); });
  auto* chord = dynamic_cast<CTabulatureStemChunk*>(into->GetStem(0));
  ASSERT_NE(chord, nullptr);
  EXPECT_EQ(into->GetStem(1), nullptr) << "the chords merge rather than stand side by side";
  ASSERT_EQ(chord->GetNotes().size(), 2u);
  EXPECT_EQ(Note(chord, 1)->GetLine(), 2);
  EXPECT_EQ(Note(chord, 1)->GetFret(), 5);
  // The note whose string was taken stays behind in its own chord.
  auto* rest = dynamic_cast<CTabulatureStemChunk*>(from->GetStem(0));
  ASSERT_NE(rest, nullptr);
  ASSERT_EQ(rest->GetNotes().size(), 1u);
  EXPECT_EQ(Note(rest)->GetFret(), 7);
}

TEST_F(Tablature, APastedChordMergedIntoAChordLeavesNoEmptyChordBehind) {
  n.Measure(0)->SetCurrentLineDistance(80);
  n.Measure(0)->GetSystem()->SetFavouriteWidth(4000);
  n.Measure(0)->GetSystem()->SetCurrentWidthByFactor(1.0);
  // The paste lands 5 units from the target, so the notehead must be wider than that for the two
  // events to count as touching. The line distance and width set above provide for it.
  ASSERT_GT(n.Measure(0)->GetNoteheadWidthInLogicalUnits_Current(), 5);
  CTabulatureStemChunk* target = Chord(8000, 0, QVF_QUARTER, {{0, 3}});
  CTabulatureStemChunk* source = Chord(20000, 0, QVF_QUARTER, {{2, 5}});
  CPasteAssociationsMap map;
  n.bench.ExpectRoundTrip("paste", [&](CScoreOperator& op) {
    // The last argument is a shift: 20000 plus (8005 - 20000) puts the copy at 8005, beside the
    // target at 8000.
    source->GetVerticalEvent()->PasteCopyOfSelf(n.Measure(0), &op, &map, nullptr, 8005 - 20000);
  });
  // The pasted event was merged away, so the map must not keep an entry that leads to it.
  EXPECT_EQ(map.find(source->GetVerticalEvent()->GetID()), nullptr);
  CVerticalEventChunk* into = target->GetVerticalEvent();
  EXPECT_EQ(n.Measure(0)->FindClosestVerticalEvent(8005, 0), into) << "the pasted event is gone";
  auto* chord = dynamic_cast<CTabulatureStemChunk*>(into->GetStem(0));
  ASSERT_NE(chord, nullptr);
  ASSERT_EQ(chord->GetNotes().size(), 2u);
  EXPECT_EQ(Note(chord, 1)->GetLine(), 2);
  int events = 0;
  for (CMeasureChunk* chunk : n.Measure(0)->GetChunks()) events += chunk->GetType() == CVerticalEventChunk::kType;
  // The target and the source remain; a third would be the emptied copy.
  EXPECT_EQ(events, 2);
}

TEST_F(Tablature, RectanglesAndDrawing) {
  CTabulatureStemChunk* stem = Chord(0, 0, QVF_EIGHTH, {{5, 12}});
  CTabulatureNoteChunk* note = Note(stem);
  std::list<int> rects;
  stem->CalculateChunkRectangles(&pool, -1, 200, 0, rects, 0);
  // The note's rectangle comes first and the chord's last, an order that the front and back
  // lookups here and in the beam test rely on.
  ASSERT_EQ(rects.size(), 2u);
  CStaffRect* noteRect = pool.GetAt(rects.front());
  CStaffRect* stemRect = pool.GetAt(rects.back());
  const int x = stem->GetVerticalEvent()->GetCurrentPos();
  const int top = ((first + 10) | 0x80000) * 256;
  EXPECT_EQ(noteRect->GetRect(), CRect(x - 168, top - 256, x + 168, top + 256));
  EXPECT_EQ(stemRect->GetRect(), CRect(x - 112, top + 256, x + 112, top + 1280));
  EXPECT_EQ(note->GetPitch(), (first | 0x80000) + 10);
  TabDC dc;
  note->SetEntryFrame(true);
  stem->Draw(&dc, stemRect, DRAW_ON_STAFF, true);
  const std::string fret = "fret 12 x" + std::to_string(x) + " at " + std::to_string(note->GetPitch());
  // The frame is drawn before the number, and every colour set is matched by a restore. The notes'
  // calls nest inside the chord's first colour pair, and the rhythm follows in a pair of its own.
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"color 8", "color 8", "frame", fret, "restore", "restore", "color 24",
                                                "rhythm 5.0 x" + std::to_string(x) + " above", "restore"}));
  // Off the staff being drawn the rhythm is left out.
  dc.calls.clear();
  note->SetEntryFrame(false);
  stem->Draw(&dc, stemRect, 0, false);
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"color 0", "restore"}));
}

TEST_F(Tablature, ABeamOfTablatureChordsGivesTheRhythmAndHidesWhenSuppressed) {
  CTabulatureStemChunk* a = Chord(0, 0, QVF_EIGHTH, {{0, 1}});
  CTabulatureStemChunk* b = Chord(4096, 0, QVF_EIGHTH, {{1, 1}});
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
  beam->AssociateDirect(a);
  beam->AssociateDirect(b);
  // Both chords are linked before the recalculation, which has to come before the beam's kind and
  // pieces are read.
  beam->RecalculateSelf();
  EXPECT_TRUE(beam->IsTabulatureBeam());
  TabDC dc;
  std::list<int> rects;
  a->CalculateChunkRectangles(&pool, -1, 200, 0, rects, 0);
  a->Draw(&dc, pool.GetAt(rects.back()), DRAW_ON_STAFF, false);
  // The eighth drawn alone above gave rhythm 5.0; under a beam it gives 4.0. Index 3 holds because
  // the last argument of Draw is false here: with true and the entry frame, the rhythm was the
  // eighth call.
  EXPECT_EQ(dc.calls[3].substr(0, 10), "rhythm 4.0");
  ASSERT_FALSE(beam->GetPieces().empty());
  auto* piece = static_cast<CBeamChunk*>(beam->GetPieces().front());
  // Cleared so that the last index belongs to the beam piece and not to the chord drawn before.
  rects.clear();
  piece->CalculateChunkRectangles(&pool, 0, 0, rects, 0);
  dc.calls.clear();
  piece->Draw(&dc, pool.GetAt(rects.back()), DRAW_ON_STAFF, false);
  EXPECT_NE(std::find(dc.calls.begin(), dc.calls.end(), "beam 1"), dc.calls.end());
  dc.calls.clear();
  dc.SetTablatureSpannerSuppressed(true);
  piece->Draw(&dc, pool.GetAt(rects.back()), DRAW_ON_STAFF, false);
  // Even colour changes must be absent, so the suppression has to be tested before anything is set
  // on the context.
  EXPECT_TRUE(dc.calls.empty());
}

TEST_F(Tablature, ChordsReloadByteForByteAndSeedTheStreamFuzzer) {
  CTabulatureStemChunk* a = Chord(0, 0, QVF_EIGHTH, {{0, 3}, {4, 12}});
  CTabulatureStemChunk* b = Chord(4096, 0, QVF_EIGHTH, {{2, 7}});
  Chord(0, 1, QVF_QUARTER, {{1, 0}}, a->GetVerticalEvent());
  Note(a)->SetBaseVelocityDirect(100);
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
  beam->AssociateDirect(a);
  beam->AssociateDirect(b);
  EditTestDocument doc;
  CScore loaded;
  doc.m_pScore = &loaded;
  ExpectReloadsByteForByte(n.bench.m_Score, loaded, doc);
  CMeasure* measure = loaded.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0);
  // The first event is the one at position 0, which holds both voices, so it covers the beam link
  // and the second chord at once.
  auto* event = static_cast<CVerticalEventChunk*>(measure->GetFirstChunk(CVerticalEventChunk::kType));
  auto* back = dynamic_cast<CTabulatureStemChunk*>(event->GetStem(0));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetNotes().size(), 2u);
  EXPECT_EQ(Note(back, 1)->GetLine(), 4);
  EXPECT_EQ(Note(back, 1)->GetFret(), 12);
  EXPECT_EQ(Note(back, 0)->GetBaseVelocity(), 100);
  EXPECT_EQ(Note(back, 0)->GetParent(), back);
  ASSERT_NE(back->GetBeam(), nullptr);
  // Both stems must be linked to the beam again after loading, not just the one through which it
  // was reached.
  EXPECT_EQ(back->GetBeam()->GetNumStems(), 2);
  EXPECT_NE(dynamic_cast<CTabulatureStemChunk*>(event->GetStem(1)), nullptr);
  ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  // The seed is saved from a score that was itself loaded, so its bytes come from data the loader
  // has accepted.
  const std::vector<char> seed = ScoreFileBytes(copy.score);
  std::ofstream(std::string(ORKENNA_BINARY_DIR) + "/qvf-seed-tablature.qvf", std::ios::binary)
      .write(seed.data(), static_cast<std::streamsize>(seed.size()));
}

TEST_F(Tablature, AFileOfVersion578KeepsNoVelocityAndNoBeamLink) {
  CTabulatureStemChunk stem(5, QVF_QUARTER, 0);
  auto* note = static_cast<CTabulatureNoteChunk*>(stem.CreateNote(6));
  note->SetParamDirect(NOTE_PARAM_LINE, 3);
  note->SetParamDirect(NOTE_PARAM_FRET, 7);
  note->SetBaseVelocityDirect(110);
  CQVFSaver saver{CString("")};
  stem.Save(saver, false);
  char* data = nullptr;
  // CopyBuffer allocates the array and leaves it to the caller, who frees it with delete[] once
  // the bytes are copied.
  const int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + length);
  delete[] data;
  // The chord's record loses its link count, the note's its last two bytes.
  const size_t stemLength = (static_cast<unsigned char>(bytes[4]) << 8) | static_cast<unsigned char>(bytes[5]);
  // Bytes 4 and 5 hold the record's length, high byte first, counted from the start of the record.
  // The two bytes cut are therefore the last of the chord's record, and the note's record moves up
  // to stemLength - 2.
  bytes.erase(bytes.begin() + static_cast<long>(stemLength) - 2, bytes.begin() + static_cast<long>(stemLength));
  // Only the low byte of the length is lowered, which is right as long as it is at least 2 and
  // nothing has to be borrowed from the high byte.
  bytes[5] = static_cast<char>(bytes[5] - 2);
  bytes.resize(bytes.size() - 2);
  const size_t noteAt = stemLength - 2;
  bytes[noteAt + 5] = static_cast<char>(bytes[noteAt + 5] - 2);
  CQVFSaver raw{CString("")};
  // The cast to unsigned char keeps bytes of 128 and above from being widened to negative values.
  for (char b : bytes) raw.AddValue(static_cast<unsigned char>(b), 1);
  CQVFLoader loader(&raw, nullptr);
  // The version must be set before Load, as it decides whether the removed fields are expected.
  loader.SetVersion(578);
  CScoreObjectList list;
  ASSERT_TRUE(list.Load(loader));
  ASSERT_EQ(list.size(), 2u);
  auto* loadedNote = dynamic_cast<CTabulatureNoteChunk*>(list.back());
  ASSERT_NE(loadedNote, nullptr);
  EXPECT_EQ(loadedNote->GetLine(), 3);
  EXPECT_EQ(loadedNote->GetFret(), 7);
  // The saved note had velocity 110, so the default shows that the value was filled in and not
  // read from the file.
  EXPECT_EQ(loadedNote->GetBaseVelocity(), NOTE_DEFAULT_VELOCITY);
  // Had the loader still looked for the two bytes cut from the end, it would have run past the
  // data.
  EXPECT_FALSE(loader.HasReadPastEnd());
  CScoreLoadCheck::Dispose(list);
}

TEST_F(Tablature, ANoteInsertedAtAFractionOfTheBarFindsItsString) {
  CNoteBaseChunk* note = nullptr;
  n.bench.Do([&](CScoreOperator& op) {
    note = n.Measure(0)->InsertTabulatureNoteAtPercentPos(&op, kOpen[2] + 3, 0.5, 128 + 64, 1);
  });
  auto* tab = dynamic_cast<CTabulatureNoteChunk*>(note);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetLine(), 2);
  EXPECT_EQ(tab->GetFret(), 3);
  EXPECT_EQ(tab->GetParent()->GetVoice(), 1);
  EXPECT_EQ(tab->GetParent()->GetNumDots(), 1);
  EXPECT_EQ(tab->GetParent()->GetVerticalEvent()->GetLogicalPos(), 16384);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
