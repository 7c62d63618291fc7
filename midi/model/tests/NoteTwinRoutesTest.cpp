// Score notes and stems and their MIDI twins: a note's voice changed from
// the MIDI side moves its notehead in the score; articulation marks and the
// velocity-as-modulation setting reach the twins as they change; a note
// inserted while the MIDI model locks its instruments locks a free one, and
// the undo frees it again; a two-note tremolo gets the group that plays it.
#include <gtest/gtest.h>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidiAltTremolo.h"
#include "midi/model/CMidiLyricText.h"
#include "midi/model/CMidiVelocityAsMod.h"
#include "midi/model/tests/ConversionSupport.h"
#include "score-model/atoms/COpNoteIns.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST(NoteTwinRoutes, AChordNoteChangingVoiceMovesToAStemOfThatVoice) {
  RouteBench b(2, false);
  CStemChunk* stem = b.Chord(0, 0, QVF_QUARTER, {kC, kE});
  b.Link();
  CVerticalEventChunk* event = stem->GetVerticalEvent();
  CNoteChunk* top = stem->GetNoteOnPos(1);
  ASSERT_NE(top->GetCorrespondingMidiNote(), nullptr);
  const int voice = stem->GetVoice();

  b.Do([&] { top->GetCorrespondingMidiNote()->OpChangeVoice(&b.op, voice + 1); });
  EXPECT_EQ(stem->GetNumNotes(), 1);
  ASSERT_NE(top->GetParent(), stem);
  EXPECT_EQ(top->GetParent()->GetVerticalEvent(), event);
  EXPECT_NE(top->GetParent()->GetVoice(), stem->GetVoice());
  // The twin still plays the moved note.
  ASSERT_NE(top->GetCorrespondingMidiNote(), nullptr);
  EXPECT_EQ(top->GetCorrespondingMidiNote()->GetPitch(), 64);

  ASSERT_TRUE(b.undo.Undo());
  EXPECT_EQ(stem->GetNumNotes(), 2);
  EXPECT_EQ(top->GetParent(), stem);

  // The same voice again changes nothing.
  b.Do([&] { top->GetCorrespondingMidiNote()->OpChangeVoice(&b.op, voice); });
  EXPECT_EQ(stem->GetNumNotes(), 2);
}

TEST(NoteTwinRoutes, ALoneNotesStemChangesVoiceItself) {
  RouteBench b(2, false);
  CStemChunk* stem = b.Chord(0, 0, QVF_QUARTER, {kC});
  b.Link();
  CNoteChunk* note = stem->GetNoteOnPos(0);
  const int voice = stem->GetVoice();
  b.Do([&] { note->GetCorrespondingMidiNote()->OpChangeVoice(&b.op, voice + 1); });
  EXPECT_EQ(note->GetParent(), stem);
  EXPECT_EQ(stem->GetPermanentVoice(), voice + 1);
}

TEST(NoteTwinRoutes, ArticulationMarksReachTheTwinAsTheyChange) {
  RouteBench b(2, false);
  CStemChunk* stem = b.Chord(0, 0, QVF_QUARTER, {kC});
  b.Link();
  CMidiNote* twin = stem->GetNoteOnPos(0)->GetCorrespondingMidiNote();
  ASSERT_EQ(twin->GetDuration(MIDI_TIME_PLAYED), 120);

  CStemArticulation marks = stem->GetArticulation();
  marks.Set(CStemArticulation::kStaccato, -1);
  b.Do([&] { stem->SetArticulation(&b.op, marks); });
  EXPECT_EQ(stem->GetArticulationGroups().size(), 1u);
  EXPECT_LT(twin->GetDuration(MIDI_TIME_PLAYED), 120);

  ASSERT_TRUE(b.undo.Undo());
  EXPECT_TRUE(stem->GetArticulationGroups().empty());
  EXPECT_EQ(twin->GetDuration(MIDI_TIME_PLAYED), 120);
}

TEST(NoteTwinRoutes, VelocityAsModulationFollowsTheSetting) {
  IPropertiesOwner hidden;
  hidden.InitializeHiddenProperties(false);
  hidden.CreateItem_bool(1825, false, false);
  g_Properties.SetOwner(&hidden);
  {
    RouteBench b(2, false);
    CStemChunk* stem = b.Chord(0, 0, QVF_QUARTER, {kC});
    b.Link();
    EXPECT_EQ(stem->GetCorrespondingMidiVelocityAsMod(), nullptr);

    hidden.SetHiddenPropertyValue_bool(1825, true);
    stem->RecalcMidiVelocityAsMod();
    CMidiVelocityAsMod* group = stem->GetCorrespondingMidiVelocityAsMod();
    ASSERT_NE(group, nullptr);
    // A velocity edited on a note keeps the group.
    b.Do([&] { stem->GetNoteOnPos(0)->SetBaseVelocity(&b.op, 100); });
    EXPECT_EQ(stem->GetCorrespondingMidiVelocityAsMod(), group);

    hidden.SetHiddenPropertyValue_bool(1825, false);
    stem->RecalcMidiVelocityAsMod();
    EXPECT_EQ(stem->GetCorrespondingMidiVelocityAsMod(), nullptr);
  }
  g_Properties.SetOwner(nullptr);
}

TEST(NoteTwinRoutes, AMeasuresTimeSetUpGivesEachStemTheVelocitySetting) {
  // The set-up reads the setting once for the measure: every stem of it
  // follows the setting as it stands at that set-up, the other bar's not.
  IPropertiesOwner hidden;
  hidden.InitializeHiddenProperties(false);
  hidden.CreateItem_bool(1825, false, false);
  g_Properties.SetOwner(&hidden);
  {
    RouteBench b(2, false);
    CStemChunk* first = b.Chord(0, 0, QVF_QUARTER, {kC});
    CStemChunk* second = b.Chord(0, kQuarterPos, QVF_QUARTER, {kE});
    CStemChunk* later = b.Chord(1, 0, QVF_QUARTER, {kC});
    b.Link();
    CMeasure* measure = first->GetVerticalEvent()->GetMeasure();

    hidden.SetHiddenPropertyValue_bool(1825, true);
    measure->SetupTimePositions(false);
    EXPECT_NE(first->GetCorrespondingMidiVelocityAsMod(), nullptr);
    EXPECT_NE(second->GetCorrespondingMidiVelocityAsMod(), nullptr);
    EXPECT_EQ(later->GetCorrespondingMidiVelocityAsMod(), nullptr);

    hidden.SetHiddenPropertyValue_bool(1825, false);
    measure->SetupTimePositions(false);
    EXPECT_EQ(first->GetCorrespondingMidiVelocityAsMod(), nullptr);
    EXPECT_EQ(second->GetCorrespondingMidiVelocityAsMod(), nullptr);
  }
  g_Properties.SetOwner(nullptr);
}

TEST(NoteTwinRoutes, AnInsertedNoteLocksAFreeInstrumentUntilItsUndo) {
  RouteBench b(2, false);
  CStemChunk* stem = b.Chord(0, 0, QVF_QUARTER, {kC});
  b.Link();
  CMidiInstrument* instrument = stem->GetNoteOnPos(0)->GetCorrespondingMidiNote()->GetInstrument();
  ASSERT_NE(instrument, nullptr);

  // Without the global lock nothing is locked.
  b.Do([&] { CScoreAtomOperation::ExecuteThrough(&b.op, new COpNoteIns(stem, b.NewID())); });
  EXPECT_FALSE(instrument->GetLock());
  ASSERT_TRUE(b.undo.Undo());

  b.midi.SetGlobalLock(true);
  instrument->SetLock(false);
  b.Do([&] { CScoreAtomOperation::ExecuteThrough(&b.op, new COpNoteIns(stem, b.NewID())); });
  EXPECT_EQ(stem->GetNumNotes(), 2);
  EXPECT_TRUE(instrument->GetLock());
  ASSERT_TRUE(b.undo.Undo());
  EXPECT_EQ(stem->GetNumNotes(), 1);
  EXPECT_FALSE(instrument->GetLock());
  ASSERT_TRUE(b.undo.Redo());
  EXPECT_TRUE(instrument->GetLock());
}

TEST(NoteTwinRoutes, ATwoNoteTremoloGetsItsGroupWithTheConversion) {
  RouteBench b(2, false);
  CStemChunk* first = b.Chord(0, 0, QVF_QUARTER, {kC});
  CStemChunk* second = b.Chord(0, kQuarterPos, QVF_QUARTER, {kE});
  auto* tremolo = CLongTremoloChunkData::CreateTremolo(nullptr, first, second);
  ASSERT_NE(tremolo, nullptr);
  b.Link();
  CMidiAltTremolo* group = tremolo->GetCorrespondingMidiTremolo();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetCorrespondingScoreTremolo(), tremolo);
  // The alternation adds notes between the two written ones.
  EXPECT_GT(b.MidiMeasure(0)->GetNumEvents(), 4);
}

TEST(NoteTwinRoutes, ALyricInAMeasureWithoutNotePositionsGetsARestToSingOn) {
  RouteBench b(2);
  CMidiLyricText* lyric = nullptr;
  b.Do([&] { lyric = CMidiLyricText::OpInsertToNearestVE(&b.op, b.MidiMeasure(1), 240, "la "); });
  CMeasureChunk* chunk = b.Measure(1)->GetFirstChunk(CVerticalEventChunk::kType);
  ASSERT_NE(chunk, nullptr);
  auto* event = static_cast<CVerticalEventChunk*>(chunk);
  ASSERT_NE(event->GetStem(0), nullptr);
  EXPECT_FALSE(event->GetStem(0)->HasVelocity());  // a rest
  EXPECT_EQ(event->GetStem(0)->GetDuration(), QVF_WHOLE);
  EXPECT_EQ(event->GetLyric(0).GetText(), CString("la"));
  ASSERT_NE(lyric, nullptr);
  EXPECT_EQ(lyric->GetMeasure(), b.MidiMeasure(1));

  // The undo takes the rest position away again.
  ASSERT_TRUE(b.undo.Undo());
  EXPECT_EQ(b.Measure(1)->GetFirstChunk(CVerticalEventChunk::kType), nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
