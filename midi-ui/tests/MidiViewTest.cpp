// What every MIDI view shares: snapping times to the model's grid, and the
// answers of the event dialog applied with and without the caller's
// operator (a double click opens the dialog without one).
#include <gtest/gtest.h>

#include "midi-ui/CMidiView.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class PlainMidiView : public CMidiView {
 public:
  explicit PlainMidiView(CMidi* midi) : m_pMidi(midi) {}
  CMidi* GetMidi() const override { return m_pMidi; }
  void Update(CView*, long, CObject*) override {}
  // The dialog's answer, without a window.
  int RunEventDialog(CMidiTrackEvent*, CView*, bool) override { return m_nAnswer; }
  CScoreOperator* GetOperator() const override { return m_pOperator; }

  CMidi* m_pMidi;
  int m_nAnswer = IDOK;
  CScoreOperator* m_pOperator = nullptr;
};

// A note in the first bar of a model whose document has an operator over
// an undo manager.
struct EditFixture : MidiFixture {
  EditFixture() : MidiFixture(1), op(&document, &undo, &document.m_Generator) {
    note = new CMidiNote(midi.GenID(), 60, 90, 0, 120);
    note->InsertSelfToMeasure(part->GetTempoTrack()->GetMeasureAtPos(0));
  }
  CMidiMeasure* Measure() { return part->GetTempoTrack()->GetMeasureAtPos(0); }
  bool Holds(CMidiTrackEvent* e) {
    for (CMidiTrackEvent* event : Measure()->GetEvents())
      if (event == e) return true;
    return false;
  }
  int Notes() {
    int n = 0;
    for (CMidiTrackEvent* event : Measure()->GetEvents()) n += dynamic_cast<CMidiNote*>(event) != nullptr;
    return n;
  }
  CUndoManager undo;
  CScoreOperator op;
  CMidiNote* note;
};

}  // namespace

TEST(MidiView, SnapsToTheNearestGridLineWithHalfwayGoingDown) {
  MidiFixture f(1);
  PlainMidiView view(&f.midi);
  view.SetNoteSnap(22406);
  ASSERT_EQ(view.GetSnapGrid(), 120) << "a quarter at division 120";
  struct Case {
    long t, alternative, snapped;
  } cases[] = {{59, 1000, 0},    {60, 1000, 0},   {61, 1000, 120},  {-61, 1000, 0},
               {179, 1000, 120}, {181, 1000, 240}, {100, 95, 95},   {100, 130, 120}};
  for (const Case& c : cases) EXPECT_EQ(view.SnapNote(c.t, c.alternative), c.snapped) << c.t;
  view.SetNoteSnap(22401);  // snap off: a grid of one tick keeps every time
  for (long t : {-61L, 0L, 59L, 61L}) EXPECT_EQ(view.SnapNote(t, 1000), t);
  PlainMidiView none(nullptr);
  EXPECT_EQ(none.GetSnapGrid(), 1);
  EXPECT_EQ(none.SnapNote(61, 0), 61) << "no model, no grid";
}

TEST(MidiView, TheEventDialogWithoutAnOperatorFinishesAndCancelsNothing) {
  EditFixture f;
  PlainMidiView view(&f.midi);
  for (int answer : {IDOK, IDCANCEL, 12345}) {
    view.m_nAnswer = answer;
    view.EditEvent(f.note, nullptr, nullptr, true);  // as a double click does
    EXPECT_TRUE(f.Holds(f.note)) << answer;
    EXPECT_FALSE(f.undo.CanUndo()) << answer;
  }
}

TEST(MidiView, TheEventDialogEndsTheCallersOperation) {
  EditFixture f;
  PlainMidiView view(&f.midi);
  // OK keeps what the caller did inside its operation.
  f.op.BeginOperation(44181);
  f.note->OpChangeDuration(&f.op, 60);
  view.m_nAnswer = IDOK;
  view.EditEvent(f.note, nullptr, &f.op, true);
  EXPECT_TRUE(f.undo.CanUndo());
  EXPECT_EQ(f.note->GetDuration(MIDI_TIME_DISPLAY), 60);
  // Cancel takes it back.
  f.op.BeginOperation(44181);
  f.note->OpChangeDuration(&f.op, 30);
  view.m_nAnswer = IDCANCEL;
  view.EditEvent(f.note, nullptr, &f.op, true);
  EXPECT_EQ(f.note->GetDuration(MIDI_TIME_DISPLAY), 60);
}

TEST(MidiView, DeleteFromTheEventDialogRemovesTheEventUndoably) {
  EditFixture f;
  PlainMidiView view(&f.midi);
  view.m_nAnswer = CMidiView::kDeleteResult;
  f.op.BeginOperation(44181);
  view.EditEvent(f.note, nullptr, &f.op, true);
  EXPECT_EQ(f.Notes(), 0);
  ASSERT_TRUE(f.undo.CanUndo());
  f.undo.Undo();
  EXPECT_EQ(f.Notes(), 1);
}

// The end of a drag applied to the note at 0 lasting 120: the note's start
// and length after it, whether it reported a change, and the undo that
// gives the note back.
TEST(MidiView, DragsEndInTheNotesNewStartEndOrPlace) {
  struct Case {
    UINT kind;
    long t;
    bool changed;
    long start, duration;
  };
  const Case cases[] = {
      {CMidiView::kDragMove, 240, true, 240, 120},     {CMidiView::kDragMove, 0, false, 0, 120},
      {CMidiView::kDragNewStart, 60, true, 60, 60},    {CMidiView::kDragNewStart, 120, false, 0, 120},
      {CMidiView::kDragNewEnd, 300, true, 0, 300},     {CMidiView::kDragNewEnd, 120, false, 0, 120},
      {CMidiView::kDragNewEnd, 0, false, 0, 120},      {44143, 480, false, 0, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " to " << c.t);
    EditFixture f;
    PlainMidiView view(&f.midi);
    view.m_pOperator = &f.op;
    f.op.BeginOperation(c.kind);
    EXPECT_EQ(view.HandleUserOperation(f.note, c.kind, c.t), c.changed);
    f.op.FinishOperation();
    EXPECT_EQ(f.note->GetAbsTime(MIDI_TIME_DISPLAY), c.start);
    EXPECT_EQ(f.note->GetTotalDuration(MIDI_TIME_DISPLAY), c.duration);
    EXPECT_EQ(f.undo.CanUndo(), c.changed);
    if (!c.changed) continue;
    f.undo.Undo();
    EXPECT_EQ(f.note->GetAbsTime(MIDI_TIME_DISPLAY), 0);
    EXPECT_EQ(f.note->GetTotalDuration(MIDI_TIME_DISPLAY), 120);
  }
  PlainMidiView none(nullptr);
  EXPECT_FALSE(none.HandleUserOperation(nullptr, CMidiView::kDragMove, 0));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
