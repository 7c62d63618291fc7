// Re-conversion: MIDI measures of a score-linked track, changed in MIDI,
// rebuild their score measures inside the caller's undoable operation; the
// mirror then equals a full conversion of the new score, the bars not asked
// for stay as they were, and one undo gives the score back byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/to-score/CMidi2Score.h"
#include "midi/to-score/tests/ToScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

std::string ScoreBytes(CScore& score) {
  CQVFSaver saver{CString("")};
  score.Save(saver, false);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  std::string bytes(data, data + length);
  delete[] data;
  return bytes;
}

void SetupAllTimes(CScore& score) {
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar)
    grid->GetSystemRef(static_cast<unsigned long>(bar))->GetMeasureRef(0)->SetupTimePositions(false);
}

// The notes of a full conversion of the score as it is now (saved, loaded
// into a fresh document and linked there).
std::string FullConversion(CScore& score) {
  const std::string bytes = ScoreBytes(score);
  CQVFSaver raw{CString("")};
  for (char c : bytes) raw.AddValue(static_cast<unsigned char>(c), 1);
  CQVFLoader loader(&raw, nullptr);
  loader.SetPosition(0);
  ConversionDocument document;
  CScore copy;
  document.m_pScore = &copy;
  EXPECT_TRUE(copy.CreateScore(&document, loader));
  SetupAllTimes(copy);
  CMidi midi;
  document.m_pMidi = &midi;
  copy.CreateCorrespondingMidi(&midi, false);
  std::string text = DescribeNotes(midi);
  midi.ClearMidi();
  return text;
}

std::vector<CMidiNote*> MidiNotes(CMidiMeasure* measure) {
  std::vector<CMidiNote*> notes;
  for (CMidiTrackEvent* e : measure->GetEvents())
    if (auto* note = dynamic_cast<CMidiNote*>(e); note != nullptr && e->GetStatus() == 0x90) notes.push_back(note);
  return notes;
}

// The MIDI pitches of the score measure's notes in time order.
std::string ScorePitches(CMeasure* measure) {
  std::string out;
  for (CMeasureChunk* c = measure->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = measure->GetNextChunk(c, CVerticalEventChunk::kType)) {
    auto* event = static_cast<CVerticalEventChunk*>(c);
    for (CDurationChunk* stem = event->GetNextStem(nullptr); stem != nullptr; stem = event->GetNextStem(stem))
      for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note))
        out += std::to_string(note->GetMidiPitch(true)) + " ";
  }
  return out;
}

}  // namespace

TEST(MidiToScoreReconversion, ChangedMidiBarsRebuildTheirScoreBarsAsOneUndoableStep) {
  // Bar 1 holds four quarter notes E4, bar 2 two; the MIDI of bar 1 is
  // changed directly (as the views' unrecorded note edits do).
  struct Case {
    const char* what;
    std::function<void(CMidiMeasure*)> edit;
    std::string bar1;     // the score notes' pitches afterwards
    const char* layout1;  // DescribeMeasure of bar 1 afterwards ("" not checked)
  } const cases[] = {
      {"a pitch raised", [](CMidiMeasure* m) { MidiNotes(m)[0]->SetPitch(67); }, "67 64 64 64 ",
       "0@0:4.0 0@8192:4.0 0@16384:4.0 0@24576:4.0"},
      {"a note removed",
       [](CMidiMeasure* m) { MidiNotes(m)[1]->RemoveSelfFromMeasure(m, true); }, "64 64 64 ",
       "0@0:4.0 0@8192:4.0r 0@16384:4.0 0@24576:4.0"},
      {"a note lengthened over the next",
       [](CMidiMeasure* m) {
         std::vector<CMidiNote*> notes = MidiNotes(m);
         notes[1]->RemoveSelfFromMeasure(m, true);
         notes[0]->SetDurations(240, 240);
       },
       "64 64 64 ", "0@0:3.0 0@16384:4.0 0@24576:4.0"},
      // A new note across the first two beats of voice 1 would not fit
      // there: it takes voice 2 and is kept.
      {"a new note over two notes of its voice",
       [](CMidiMeasure* m) {
         auto* note = new CMidiNote(m->GetTrack()->GetPart()->GetMidi()->GenID(), 67, 90, 60, 120);
         note->SetVoice(0);
         m->InsertEvent(note);
       },
       "64 67 64 64 64 ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RouteBench b(2, false);
    b.FillQuarters(0, 4);
    b.FillQuarters(1, 2);
    b.Link();
    const std::string before = ScoreBytes(b.score);
    const std::string bar2 = DescribeMeasure(b.Measure(1));
    const std::string notesBefore = DescribeNotes(b.midi);

    c.edit(b.MidiMeasure(0));
    b.Do([&] { CMidi2Score::ReconvertMeasures({b.MidiMeasure(0)}, &b.op); });
    b.SetupTimes();
    EXPECT_EQ(ScorePitches(b.Measure(0)), c.bar1);
    if (*c.layout1 != '\0') {
      EXPECT_EQ(DescribeMeasure(b.Measure(0)), c.layout1);
    }
    EXPECT_EQ(DescribeMeasure(b.Measure(1)), bar2);
    // MIDI and score stay linked object by object.
    EXPECT_EQ(b.MidiMeasure(0)->GetCorrespondingScoreMeasure(), b.Measure(0));
    for (CMidiNote* note : MidiNotes(b.MidiMeasure(0))) EXPECT_NE(note->GetCorrespondingScoreNote(), nullptr);
    EXPECT_EQ(DescribeNotes(b.midi), FullConversion(b.score));

    ASSERT_TRUE(b.undo.Undo());
    b.SetupTimes();
    EXPECT_TRUE(ScoreBytes(b.score) == before) << "the score differs from before the edit";
    EXPECT_EQ(DescribeNotes(b.midi), notesBefore);
  }
}

TEST(MidiToScoreReconversion, OnlyMeasuresWithAScoreTwinAreConverted) {
  RouteBench b(2, false);
  b.FillQuarters(0, 2);
  b.Link();
  const std::string before = ScoreBytes(b.score);
  // Nothing to do: no operation is begun, so nothing is recorded.
  CMidi2Score::ReconvertMeasures({}, &b.op);
  CMidi2Score::ReconvertMeasures({nullptr}, &b.op);
  CMidi2Score::ReconvertTrack(nullptr, &b.op);
  CMidi2Score::ReconvertPart(nullptr, &b.op);
  CMidi2Score::ReconvertTrack(b.MidiPart()->GetTempoTrack(), &b.op);
  EXPECT_FALSE(b.undo.CanUndo());
  EXPECT_TRUE(ScoreBytes(b.score) == before);
  // The whole part converted again without a change leaves the score as it
  // was.
  b.Do([&] { CMidi2Score::ReconvertPart(b.MidiPart(), &b.op); });
  b.SetupTimes();
  EXPECT_EQ(DescribeMeasure(b.Measure(0)), "0@0:4.0 0@8192:4.0 0@16384:3.0r");
  EXPECT_EQ(DescribeNotes(b.midi), FullConversion(b.score));
}

TEST(MidiToScoreReconversion, ANoteTouchesTheMeasuresOfItsWholeChainOnceInBarOrder) {
  RouteBench b(3, false);
  for (int bar = 0; bar < 3; ++bar) b.FillQuarters(bar, 1);
  b.Link();
  CMidiNote* first = MidiNotes(b.MidiMeasure(0))[0];
  CMidiNote* second = MidiNotes(b.MidiMeasure(2))[0];
  CMidiNote* third = MidiNotes(b.MidiMeasure(1))[0];
  // A chain bar 1 -> bar 3 -> bar 2 (tied, then added), asked from its end.
  first->SetNextTiedNote(second);
  second->SetPrevTiedNote(first);
  second->SetNextAddedNote(third);
  third->SetPrevAddedNote(second);
  std::vector<CMidiMeasure*> measures{b.MidiMeasure(2)};
  CMidi2Score::AddNotesMeasures(third, measures);
  EXPECT_EQ(measures, (std::vector<CMidiMeasure*>{b.MidiMeasure(0), b.MidiMeasure(1), b.MidiMeasure(2)}));
  first->SetNextTiedNote(nullptr);
  second->SetPrevTiedNote(nullptr);
  second->SetNextAddedNote(nullptr);
  third->SetPrevAddedNote(nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
