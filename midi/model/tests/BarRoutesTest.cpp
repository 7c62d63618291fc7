// MIDI bars and measures mirrored from the score: multi-measure rests and
// the one-bar repeat mark are changed through the score bar and measure, and
// the score's own changes reach the mirror; a range is cleared of rests for
// a paste. Bars and staves inserted into the score get their MIDI twins.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "midi/model/CMidiMetaText.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/tests/ConversionSupport.h"
#include "score-model/elements/CClefChunk.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST(BarRoutes, AMultiRestChangesThroughTheScoreBarAndUndoes) {
  RouteBench b(3);
  b.Do([&] { b.MidiBar(1)->OpChangeMultiMeasureRest(&b.op, 4); });
  EXPECT_EQ(b.ScoreBar(1)->GetMultiRest(), 4);
  EXPECT_EQ(b.MidiBar(1)->GetMultiRest(), 4);
  EXPECT_EQ(b.MidiBar(2)->GetStartTime(), 480 + 4 * 480);
  EXPECT_TRUE(b.MidiBar(1)->HasScoreMultiRest());

  b.Do([&] { b.MidiBar(1)->OpRemoveMultiMeasureRest(&b.op); });
  EXPECT_EQ(b.ScoreBar(1)->GetMultiRest(), 0);
  EXPECT_EQ(b.MidiBar(1)->GetMultiRest(), 1);
  ASSERT_TRUE(b.undo.Undo());
  EXPECT_EQ(b.MidiBar(1)->GetMultiRest(), 4);
  ASSERT_TRUE(b.undo.Undo());
  EXPECT_EQ(b.ScoreBar(1)->GetMultiRest(), 0);
  EXPECT_EQ(b.MidiBar(1)->GetMultiRest(), 1);
}

TEST(BarRoutes, ARangeCoveringAWholeRestMakesItAnOrdinaryBar) {
  RouteBench b(3);
  b.ScoreBar(1)->SetMultiRest(4);
  const long end = b.MidiBar(1)->GetEndTime();
  CMidiSystem* from = nullptr;
  b.Do([&] { from = b.MidiPart()->OpRemoveMultiRestFromRange(&b.op, 480, end); });
  EXPECT_EQ(from, b.MidiBar(1));
  EXPECT_EQ(b.ScoreBar(1)->GetMultiRest(), 0);
  EXPECT_EQ(b.MidiBar(2)->GetStartTime(), 960);
}

TEST(BarRoutes, ARangeInAPartOfItsOwnGetsTheBarsItNeeds) {
  MidiFixture f(1);
  CUndoManager undo;
  undo.SetDocument(&f.document);
  CScoreOperator op(&f.document, &undo, &f.document.m_Generator);
  op.BeginOperation(1);
  CMidiSystem* from = f.part->OpRemoveMultiRestFromRange(&op, 100, 1000);
  op.FinishOperation();
  EXPECT_EQ(from, f.Bar(0));
  EXPECT_EQ(f.part->GetNumSystems(), 3);
  EXPECT_EQ(f.part->OpRemoveMultiRestFromRange(nullptr, 0, 10), nullptr);
  // Without a score bar there is no rest to change.
  f.Bar(0)->OpChangeMultiMeasureRest(&op, 3);
  EXPECT_EQ(f.Bar(0)->GetMultiRest(), 1);
}

TEST(BarRoutes, TheRepeatMarkOfAMeasureIsMirrored) {
  ScoreBench b(3);
  b.Measure(1)->SetRepeatLastMeasureDirect(true);
  b.Link();
  EXPECT_TRUE(b.MidiMeasure(1)->IsRepeatLastMeasure());
  EXPECT_FALSE(b.MidiMeasure(0)->IsRepeatLastMeasure());
  b.Measure(1)->SetRepeatLastMeasureDirect(false);
  EXPECT_FALSE(b.MidiMeasure(1)->IsRepeatLastMeasure());

  CUndoManager undo;
  undo.SetDocument(&b.document);
  CScoreOperator op(&b.document, &undo, &b.document.m_Generator);
  op.BeginOperation(1);
  b.MidiMeasure(2)->OpChangeRepeatLastMeasure(&op, true);
  op.FinishOperation();
  EXPECT_TRUE(b.Measure(2)->IsRepeatLastMeasure());
  EXPECT_TRUE(b.MidiMeasure(2)->IsRepeatLastMeasure());
  ASSERT_TRUE(undo.Undo());
  EXPECT_FALSE(b.MidiMeasure(2)->IsRepeatLastMeasure());
}

TEST(BarRoutes, TheScoreBarsLockReachesItsTwin) {
  RouteBench b(2);
  EXPECT_TRUE(b.MidiBar(0)->IsLockedToTimeSignature());
  b.ScoreBar(0)->SetFavouriteSystemParamDirect(SYSTEM_LOCK_TO_TIME_SIGNATURE, 0);
  EXPECT_FALSE(b.MidiBar(0)->IsLockedToTimeSignature());
  b.ScoreBar(0)->SetFavouriteSystemParamDirect(SYSTEM_LOCK_TO_TIME_SIGNATURE, 1);
  EXPECT_TRUE(b.MidiBar(0)->IsLockedToTimeSignature());
  // The grid hands every bar's lock on.
  b.MidiBar(1)->SetLockToTimeSignature(false);
  b.Grid()->SetupLockToTimeSignatureInMIDI();
  EXPECT_TRUE(b.MidiBar(1)->IsLockedToTimeSignature());
  // And the score hands every part's on.
  b.MidiBar(0)->SetLockToTimeSignature(false);
  b.score.SetupLockToTimeSignatureInMIDI();
  EXPECT_TRUE(b.MidiBar(0)->IsLockedToTimeSignature());
  EXPECT_EQ(b.ScoreBar(1)->GetCorrespondingMidiSystem(), b.MidiBar(1));
  EXPECT_EQ(b.score.GetPart(0)->GetCorrespondingMidiPart(), b.MidiPart());
  EXPECT_EQ(b.Measure(1)->GetCorrespondingMidiMeasure(), b.MidiMeasure(1));
}

TEST(BarRoutes, ABarInsertedThroughTheMidiPartIsTheNewScoreBarsTwin) {
  RouteBench b(2);
  CMidiSystem* made = nullptr;
  b.Do([&] { made = CMidiSystem::OpInsert(&b.op, b.MidiPart(), 1); });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, b.MidiBar(1));
  EXPECT_EQ(made->GetCorrespondingScoreSystem(), b.ScoreBar(1));
  EXPECT_EQ(b.MidiMeasure(1)->GetCorrespondingScoreMeasure(), b.Measure(1));
  EXPECT_EQ(b.MidiMeasure(1)->GetSystem(), made);
  EXPECT_EQ(b.MidiBar(2)->GetStartTime(), 960);
  ASSERT_TRUE(b.undo.Undo());
  EXPECT_EQ(b.MidiPart()->GetNumSystems(), 2);
  EXPECT_EQ(b.StaffTrack()->GetNumMeasures(), 2);
  EXPECT_EQ(b.MidiBar(1)->GetCorrespondingScoreSystem(), b.ScoreBar(1));
}

TEST(BarRoutes, BarsAndStavesReachTheMirrorWhileLiveConversionIsOff) {
  RouteBench b(2);
  // Live conversion comes back on however the test ends.
  struct Off {
    Off() { CScore2Midi::SetOn(false); }
    ~Off() { CScore2Midi::SetOn(true); }
  } off;
  b.Do([&] { b.Grid()->InsertNewSystem(&b.op, 2, false); });
  b.Do([&] { b.Grid()->InsertNewStaff(&b.op, 0, 1); });
  ASSERT_NE(b.ScoreBar(2)->GetCorrespondingMidiSystem(), nullptr);
  EXPECT_EQ(b.ScoreBar(2)->GetCorrespondingMidiSystem(), b.MidiBar(2));
  ASSERT_EQ(b.MidiPart()->GetNumTracks(false), 3);
  EXPECT_EQ(b.MidiPart()->GetTrack(2)->GetNumMeasures(), 3);
  EXPECT_EQ(b.MidiPart()->GetTrack(2)->GetCorrespondingStaff(), b.Grid()->GetStaffRef(1));
}

// A measure removed through the operator takes its MIDI twin along, and
// undo brings it back with a twin of its own: no MIDI measure is left naming
// a destroyed score measure, whatever the history does before the score
// goes.
TEST(BarRoutes, AMeasureRemovedAndRestoredKeepsOneTwinLinkedBothWays) {
  RouteBench b(3, false);
  b.FillQuarters(1, 2);
  b.Link();
  const std::string notes = DescribeNotes(b.midi);
  auto expectLinked = [&](const char* when) {
    SCOPED_TRACE(when);
    std::vector<CMeasure*> live;
    for (int bar = 0; bar < b.Grid()->GetNumOfSystems(); ++bar) {
      CMeasure* measure = b.Measure(bar);
      if (measure == nullptr) continue;
      live.push_back(measure);
      CMidiMeasure* twin = measure->GetCorrespondingMidiMeasure<CMidiMeasure>();
      ASSERT_NE(twin, nullptr) << "bar " << bar;
      EXPECT_EQ(twin->GetCorrespondingScoreMeasure(), measure) << "bar " << bar;
    }
    for (CMidiMeasure* m = b.StaffTrack()->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure())
      EXPECT_NE(std::find(live.begin(), live.end(), m->GetCorrespondingScoreMeasure()), live.end());
  };
  for (int round = 0; round < 2; ++round) {
    b.Do([&] { b.Measure(1)->Remove(&b.op); });
    ASSERT_EQ(b.Measure(1), nullptr);
    expectLinked("removed");
    ASSERT_TRUE(b.undo.Undo());
    expectLinked("undone");
    EXPECT_EQ(DescribeNotes(b.midi), notes);
    ASSERT_TRUE(b.undo.Redo());
    expectLinked("redone");
    ASSERT_TRUE(b.undo.Undo());
  }
  ASSERT_TRUE(b.undo.Redo());
}

// Events that exist only on the MIDI side, in the tempo measure of a bar
// removed through the score, come back with the bar on undo, and again after
// redo and a second undo.
TEST(BarRoutes, ARemovedBarGivesBackTheMidiOnlyEventsOfItsTempoMeasureOnUndo) {
  for (int removed : {1, 2}) {
    SCOPED_TRACE("bar " + std::to_string(removed));
    RouteBench b(3, false);
    b.FillQuarters(removed, 2);
    b.Link();
    b.Do([&] {
      CMidiMeasure* tempoMeasure = b.MidiBar(removed)->GetTempoMeasure();
      auto* tempo = CMidiOperations::OpInsertInternal<CMidiTempo>(&b.op, tempoMeasure, 120, 0xFF, 0x51);
      auto* text = CMidiOperations::OpInsertInternal<CMidiMetaText>(&b.op, tempoMeasure, 240, 0xFF, 0x01);
      ASSERT_NE(tempo, nullptr);
      ASSERT_NE(text, nullptr);
      tempo->SetTempo(400000);
      text->SetText("cue");
    });
    // The bar's tempo measure, event by event with its values; then the
    // whole mirror.
    auto describe = [&] {
      std::ostringstream out;
      for (CMidiTrackEvent* event : b.MidiBar(removed)->GetTempoMeasure()->GetEvents()) {
        out << event->GetStatus() << "/" << event->GetEventSubType() << "@" << event->GetTime(MIDI_TIME_PLAYED);
        if (auto* tempo = dynamic_cast<CMidiTempo*>(event)) out << " tempo " << tempo->GetTempo();
        if (auto* text = dynamic_cast<CMidiMetaText*>(event)) out << " text " << text->GetText();
        out << "\n";
      }
      return out.str() + DescribeGrid(b.midi) + DescribeNotes(b.midi);
    };
    const std::string before = describe();
    ASSERT_NE(before.find("tempo 400000"), std::string::npos);
    ASSERT_NE(before.find("text cue"), std::string::npos);
    b.Do([&] { b.ScoreBar(removed)->Remove(&b.op); });
    ASSERT_EQ(b.MidiPart()->GetNumSystems(), 2);
    ASSERT_TRUE(b.undo.Undo());
    EXPECT_EQ(describe(), before);
    ASSERT_TRUE(b.undo.Redo());
    ASSERT_EQ(b.MidiPart()->GetNumSystems(), 2);
    ASSERT_TRUE(b.undo.Undo());
    EXPECT_EQ(describe(), before);
  }
}

// The first bar holds the staff's first clef. Removed through the score and
// brought back by undo, its notes get their MIDI twins at the pitches the
// clef gives them, and the mirror is as it was; again after redo and a
// second undo.
TEST(BarRoutes, TheFirstBarRemovedAndRestoredGivesItsNotesTheirPitchesAgain) {
  RouteBench b(3, false);
  b.FillQuarters(0, 2);
  b.Link();
  const std::string before = DescribeGrid(b.midi) + DescribeNotes(b.midi);
  ASSERT_NE(DescribeNotes(b.midi).find(" p64 "), std::string::npos);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round == 0)
      b.Do([&] { b.ScoreBar(0)->Remove(&b.op); });
    else
      ASSERT_TRUE(b.undo.Redo());
    ASSERT_EQ(b.MidiPart()->GetNumSystems(), 2);
    ASSERT_TRUE(b.undo.Undo());
    EXPECT_EQ(DescribeGrid(b.midi) + DescribeNotes(b.midi), before);
  }
}

// A clef inserted, changed and removed through the operator, and each step
// undone: after every step the notes' MIDI twins have the pitches the score
// gives the notes under the clefs then in force.
TEST(BarRoutes, AClefChangedThroughTheOperatorGivesTheMidiNotesTheirNewPitches) {
  RouteBench b(3, false);
  b.FillQuarters(1, 2);
  b.FillQuarters(2, 1);
  b.Link();
  // Per note of bars 1 and 2: the score's pitch, then its twin's.
  auto pitches = [&] {
    std::ostringstream out;
    for (int bar = 1; bar < 3; ++bar)
      for (CMeasureChunk* chunk : b.Measure(bar)->GetChunks())
        if (auto* event = dynamic_cast<CVerticalEventChunk*>(chunk))
          for (CDurationChunk* stem = event->GetNextStem(nullptr); stem != nullptr; stem = event->GetNextStem(stem))
            for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note)) {
              CMidiNote* twin = CScore2Midi::Twin<CMidiNote>(note);
              out << note->GetMidiPitch(false) << "/" << (twin != nullptr ? twin->GetPitch() : -1) << " ";
            }
    return out.str();
  };
  const std::string treble = "64/64 64/64 64/64 ";
  const std::string bass = "43/43 43/43 43/43 ";
  ASSERT_EQ(pitches(), treble);
  CClefChunk* clef = nullptr;
  b.Do([&] { clef = CClefChunk::InsertClef(&b.op, b.Measure(1), 0, b.NewID()); });
  ASSERT_NE(clef, nullptr);
  b.Do([&] { clef->SetClefType(&b.op, CLEF_BASS); });
  EXPECT_EQ(pitches(), bass);
  b.Do([&] { clef->Remove(&b.op); });
  EXPECT_EQ(pitches(), treble);
  ASSERT_TRUE(b.undo.Undo());
  EXPECT_EQ(pitches(), bass);
  ASSERT_TRUE(b.undo.Undo());
  EXPECT_EQ(pitches(), treble);
  ASSERT_TRUE(b.undo.Redo());
  EXPECT_EQ(pitches(), bass);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
