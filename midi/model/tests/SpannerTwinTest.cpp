// The score side of the spanners' MIDI note groups: a spanner hands its
// group the MIDI twins of the notes it spans, owns the group, and tells the
// ticks a tempo change runs between.
#include <gtest/gtest.h>

#include "midi/model/CMidiNoteGroup.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/tests/ConversionSupport.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CGlissChunkData.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A group that only records: how many times it was marked, and whether it
// is still alive.
class RecordingGroup : public CMidiNoteGroup {
 public:
  explicit RecordingGroup(bool* alive) : CMidiNoteGroup(MIDI_GROUP_GLISSANDO), m_pAlive(alive) { *alive = true; }
  ~RecordingGroup() override { *m_pAlive = false; }
  void RecalculateGroup(CMidiMeasure*) override {}
  void MarkAllForRecalculation() override {
    ++m_nMarked;
    CMidiNoteGroup::MarkAllForRecalculation();
  }
  int m_nMarked = 0;
  bool* m_pAlive;
};

}  // namespace

TEST(SpannerTwins, AGlissandoHandsItsGroupBothNotesAndDeletesItWithItself) {
  ScoreBench b(2);
  auto* from = static_cast<CNoteChunk*>(b.Chord(0, 0, QVF_HALF, {kC})->GetFirstNote());
  auto* to = static_cast<CNoteChunk*>(b.Chord(0, 2 * kQuarterPos, QVF_HALF, {kE})->GetFirstNote());
  auto* gliss = new CGlissChunkData(b.NewID());
  gliss->InsertSelf(b.Staff());
  gliss->AssociateDirect(from);
  gliss->AssociateDirect(to);
  b.Link();

  bool alive = false;
  auto* group = new RecordingGroup(&alive);
  gliss->SetCorrespondingMidiGliss(group);
  EXPECT_EQ(gliss->GetCorrespondingMidiGliss<RecordingGroup>(), group);
  // The conversion of the staff's spanners hands the notes over.
  CScore2Midi::ConvertLongChunk(gliss, b.MidiMeasure(0), nullptr);
  const std::list<CMidiNote*> expected = {CScore2Midi::Twin<CMidiNote>(from), CScore2Midi::Twin<CMidiNote>(to)};
  EXPECT_EQ(group->GetNotes(), expected);
  EXPECT_EQ(group->m_nMarked, 1);
  // Again: the group drops its notes first, so nothing is listed twice.
  gliss->ReassociateMidi();
  EXPECT_EQ(group->GetNotes(), expected);

  delete gliss;
  EXPECT_FALSE(alive);
}

TEST(SpannerTwins, ATempoChangeRunsFromItsFirstEventToTheEndOfItsLast) {
  ScoreBench b(2);
  b.FillQuarters(0, 1);
  CStemChunk* first = b.Chord(0, kQuarterPos, QVF_QUARTER, {kC});
  CStemChunk* last = b.Chord(1, 0, QVF_HALF, {kC});
  auto* tempo = new CAccelerandoChunkData(b.NewID(), 0);
  tempo->InsertSelf(b.Staff());
  EXPECT_EQ(tempo->GetBeginMidiAbsTime(), 0);  // no event yet
  tempo->AssociateVE(first->GetVerticalEvent());
  tempo->AssociateVE(last->GetVerticalEvent());
  EXPECT_EQ(tempo->GetEndMidiAbsTime(), 0);  // no MIDI twin yet
  b.Link();
  EXPECT_EQ(tempo->GetBeginMidiAbsTime(), 120);
  EXPECT_EQ(tempo->GetEndMidiAbsTime(), 480 + 240);

  bool alive = false;
  auto* group = new RecordingGroup(&alive);
  tempo->SetCorrespondingMidiAccelerando(group);
  tempo->ReassociateMidi();
  const std::list<CMidiNote*> expected = {CScore2Midi::Twin<CMidiNote>(first->GetFirstNote()),
                                          CScore2Midi::Twin<CMidiNote>(last->GetFirstNote())};
  EXPECT_EQ(group->GetNotes(), expected);
}

TEST(SpannerTwins, TheScoreBarTwinOfAMidiBar) {
  ScoreBench b(2);
  b.Link();
  CMidiSystem* bar = b.MidiPart()->GetSystem(1);
  EXPECT_EQ(b.midi.GetCorrespondingScoreSystem(bar), b.Grid()->GetSystemRef(1));
  EXPECT_EQ(b.midi.GetCorrespondingScoreSystem(nullptr), nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
