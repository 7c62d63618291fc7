// After an event moves, it plays on the instrument that the latest program
// change before it selected on its device and channel; a moved program
// change has the whole part correct its events.
#include <gtest/gtest.h>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A part of two bars and two note tracks, its document's instrument list
// and an operator with a history.
struct RepairFixture : MidiFixture {
  RepairFixture() : MidiFixture(0), list(&document), op(&document, &undo, &document.m_Generator) {
    document.m_pInstruments = &list;
    undo.SetDocument(&document);
    for (int i = 0; i < 2; ++i) part->AppendTrack(new CMidiTrack(midi.GenID(), part, false));
    for (int bar = 0; bar < 2; ++bar) part->AppendNewSystem(true);
  }
  // The events release their instruments before the list goes.
  ~RepairFixture() { midi.ClearMidi(); }
  CMidiInstrument* OnChannel(int channel) {
    CMidiInstrument* instrument = list.MakeInstrument();
    instrument->SetChannel(static_cast<unsigned char>(channel));
    return instrument;
  }
  CMidiMeasure* Measure(int track, int bar) const { return Bar(bar)->GetMeasure(static_cast<unsigned>(track)); }
  template <class E>
  E* Add(int track, int bar, long time, CMidiInstrument* instrument) {
    auto* event = new E(midi.GenID());
    event->SetTimes(time, time);
    event->SetInstrument(instrument);
    Measure(track, bar)->InsertEvent(event);
    return event;
  }

  CInstrumentList list;
  CUndoManager undo;
  CScoreOperator op;
};

TEST(InstrumentRepair, AMovedEventTakesTheProgramInForceOnItsChannel) {
  RepairFixture f;
  CMidiInstrument* piano = f.OnChannel(0);
  CMidiInstrument* strings = f.OnChannel(0);
  CMidiInstrument* flute = f.OnChannel(1);
  f.Add<CMidiProgramChange>(1, 0, 0, piano);
  f.Add<CMidiProgramChange>(2, 0, 240, strings);  // another track, same channel
  f.Add<CMidiProgramChange>(1, 1, 0, flute);      // another channel
  auto* late = f.Add<CMidiControlEvent>(1, 1, 120, piano);
  auto* early = f.Add<CMidiControlEvent>(2, 0, 100, strings);

  f.op.BeginOperation(1);
  late->RepairInstrumentsAfterMove(&f.op);   // its own track's program change comes first
  early->RepairInstrumentsAfterMove(&f.op);  // before its own track's change: any track's
  f.op.FinishOperation();
  EXPECT_EQ(late->GetInstrument(), piano);
  EXPECT_EQ(early->GetInstrument(), piano);

  // The part-wide correction, started by a moved program change, is one
  // undoable step.
  auto* after = f.Add<CMidiControlEvent>(2, 1, 0, piano);
  auto* change = dynamic_cast<CMidiProgramChange*>(f.Measure(1, 1)->GetEvents().front());
  ASSERT_NE(change, nullptr);
  f.op.BeginOperation(1);
  change->RepairInstrumentsAfterMove(&f.op);
  f.op.FinishOperation();
  EXPECT_EQ(after->GetInstrument(), strings);  // its own track's latest change on channel 0
  EXPECT_EQ(late->GetInstrument(), piano);
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(after->GetInstrument(), piano);
}

TEST(InstrumentRepair, ThePartFindsTheLatestProgramOfAnyTrack) {
  RepairFixture f;
  CMidiInstrument* piano = f.OnChannel(0);
  CMidiInstrument* organ = f.OnChannel(0);
  CMidiInstrument* strings = f.OnChannel(0);
  auto* first = f.Add<CMidiProgramChange>(1, 0, 0, piano);
  auto* later = f.Add<CMidiProgramChange>(2, 0, 240, organ);
  auto* tie = f.Add<CMidiProgramChange>(1, 1, 0, strings);
  auto* tieOther = f.Add<CMidiProgramChange>(2, 1, 0, piano);
  CMidiPart* part = f.part;
  const long bar1 = f.Bar(1)->GetStartTime();
  EXPECT_EQ(part->GetLastProgramForTime(239, 0, 0), first);
  EXPECT_EQ(part->GetLastProgramForTime(240, 0, 0), later);  // the latest of all tracks
  EXPECT_EQ(part->GetLastInstrumentForTime(240, 0, 0), organ);
  EXPECT_EQ(part->GetLastProgramForTime(bar1, 0, 0), tie);    // equal times: the earlier track
  EXPECT_EQ(part->GetLastProgramForTime(bar1, 1, 0), nullptr);
  EXPECT_NE(tieOther, nullptr);
  // An event asks its own track first, then the whole part.
  auto* own = f.Add<CMidiControlEvent>(1, 0, 300, piano);
  EXPECT_EQ(part->GetLastProgramForEvent(own, 0, 0), first);
  auto* none = f.Add<CMidiControlEvent>(0, 0, 300, piano);
  EXPECT_EQ(part->GetLastProgramForEvent(none, 0, 0), later);
  EXPECT_EQ(part->GetLastInstrumentForEvent(none, 0, 0), organ);
  EXPECT_EQ(part->GetLastProgramForEvent(nullptr, 0, 0), nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
