// Undoable editing of MIDI events: insertion, removal with its undo and redo
// for every kind of event, and the value changes of each kind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiChannelPressure.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiKeyPressure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiInstrumentNameText.h"
#include "midi/model/CMidiLyricText.h"
#include "midi/model/CMidiMetaData.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiMetaNumber.h"
#include "midi/model/CMidiMetaSMPTE.h"
#include "midi/model/CMidiSysExEvent.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/atoms/COpMidiEventDel.h"
#include "midi/model/atoms/COpMidiEventIns.h"
#include "midi/model/atoms/COpMidiTempoChg.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Adds undo history and an operator to the base fixture. The base is built first, so the document
// and its generator exist when the operator takes their addresses, and undo is declared before op
// because members are built in that order and op keeps a link to the history.
struct EditFixture : MidiFixture {
  EditFixture() : MidiFixture(2), op(&document, &undo, &document.m_Generator) {}
  CMidiMeasure* Measure() { return part->GetTempoTrack()->GetMeasureAtPos(0); }
  // Looks only in the first bar of the tempo track, so an event that has moved to another bar
  // comes back as null. Tests fetch events by identifier after an undo or redo and so do not
  // depend on the old pointer still being the live object.
  CMidiTrackEvent* Find(unsigned int id) { return Measure()->GetEventByID(id); }

  CUndoManager undo;
  CScoreOperator op;
};

// One kind of event: how to make it with its values, and what it holds.
struct Kind {
  // Names the kind in failure messages, since the loop over the kinds runs inside a single test.
  const char* name;
  std::function<CMidiTrackEvent*(unsigned int id)> make;
  // The text must hold each value that a restore could lose, because comparing texts is the only
  // check on the event. The functions cast without a null test, so content may only be given an
  // event from the make of the same entry.
  std::function<std::string(CMidiTrackEvent*)> content;
};

// Writes the bytes in decimal, each closed by a dot: {0x7E, 0xF7} becomes "126.247.". The dot
// keeps {1, 2}, "1.2.", apart from {12}, "12.".
std::string Hex(const std::vector<unsigned char>& bytes) {
  std::string text;
  for (unsigned char byte : bytes) text += std::to_string(byte) + ".";
  return text;
}

// The common head of the content texts: status, then played and displayed time. Times 40 and 41
// read as "@40/41", so a restore that copied one time over the other would show.
std::string Describe(CMidiTrackEvent* e) {
  return std::to_string(e->GetStatus()) + "@" + std::to_string(e->GetTime(MIDI_TIME_PLAYED)) + "/" +
         std::to_string(e->GetTime(MIDI_TIME_DISPLAY));
}

const std::vector<Kind>& Kinds() {
  // Built on the first call and then shared. The lambdas capture nothing, so the entries can be
  // used with a new fixture on each turn of the loop.
  static const std::vector<Kind> kinds = {
      {"note",
       [](unsigned int id) {
         // Pitch 67, velocity 90, time 30, length 200. The displayed length (150) and displayed
         // velocity (70) differ from the played ones, so a restore that filled both from one value
         // would change the text.
         auto* n = new CMidiNote(id, 67, 90, 30, 200);
         n->SetDisplayDuration(150);
         n->SetOffVelocities(40, 41, false);
         n->SetDisplayVelocity(70, false);
         n->SetVoice(2);
         return n;
       },
       [](CMidiTrackEvent* e) {
         // Besides the values, the text ends in "ended" or "open", which tells whether the note
         // has an end event. A restored note that lost its end event would therefore fail the
         // comparison.
         auto* n = dynamic_cast<CMidiNote*>(e);
         return Describe(e) + " p" + std::to_string(n->GetPitch()) + " v" +
                std::to_string(n->GetVelocity(MIDI_TIME_PLAYED)) + "/" +
                std::to_string(n->GetVelocity(MIDI_TIME_DISPLAY)) + " off" +
                std::to_string(n->GetOffVelocity(MIDI_TIME_PLAYED)) + "/" +
                std::to_string(n->GetOffVelocity(MIDI_TIME_DISPLAY)) + " d" +
                std::to_string(n->GetDuration(MIDI_TIME_PLAYED)) + "/" +
                std::to_string(n->GetDuration(MIDI_TIME_DISPLAY)) + " voice" + std::to_string(n->GetVoice()) +
                (n->GetEnd() != nullptr ? " ended" : " open");
       }},
      {"controller",
       [](unsigned int id) {
         auto* c = new CMidiControlEvent(id);
         c->SetTimes(40, 41);
         c->SetControllerNumber(1);
         // 1234 lies above 127, so it does not fit in one MIDI data byte; a restore that kept only
         // seven bits would change it.
         c->SetValue(1234);
         return c;
       },
       [](CMidiTrackEvent* e) {
         auto* c = dynamic_cast<CMidiControlEvent*>(e);
         return Describe(e) + " c" + std::to_string(c->GetControllerNumber()) + "=" + std::to_string(c->GetValue());
       }},
      {"bend",
       [](unsigned int id) {
         auto* b = new CMidiPitchBend(id);
         b->SetTimes(50, 50);
         // Bends are signed around zero, and a negative one shows that the sign survives deletion
         // and undo.
         b->SetBend(-4000);
         return b;
       },
       [](CMidiTrackEvent* e) { return Describe(e) + " b" + std::to_string(dynamic_cast<CMidiPitchBend*>(e)->GetBend()); }},
      {"program",
       [](unsigned int id) {
         auto* p = new CMidiProgramChange(id);
         p->SetTimes(0, 0);
         p->SetInstrumentType(73);
         return p;
       },
       [](CMidiTrackEvent* e) {
         auto* p = dynamic_cast<CMidiProgramChange*>(e);
         return Describe(e) + " prog" + std::to_string(p->GetInstrumentType()) + (p->IsDefault() ? "d" : "");
       }},
      {"channel pressure",
       [](unsigned int id) {
         auto* p = new CMidiChannelPressure(id);
         p->SetTimes(60, 60);
         p->SetPressure(99);
         return p;
       },
       [](CMidiTrackEvent* e) {
         return Describe(e) + " pr" + std::to_string(dynamic_cast<CMidiChannelPressure*>(e)->GetPressure());
       }},
      {"key pressure",
       [](unsigned int id) {
         auto* k = new CMidiKeyPressure(id);
         k->SetTimes(70, 70);
         k->SetPressure(11);
         k->SetPitch(72);
         return k;
       },
       [](CMidiTrackEvent* e) {
         auto* k = dynamic_cast<CMidiKeyPressure*>(e);
         return Describe(e) + " k" + std::to_string(k->GetPitch()) + " pr" + std::to_string(k->GetPressure());
       }},
      {"tempo",
       [](unsigned int id) {
         auto* t = new CMidiTempo(id);
         t->SetTimes(80, 80);
         t->SetTempo(400000);
         return t;
       },
       [](CMidiTrackEvent* e) { return Describe(e) + " t" + std::to_string(dynamic_cast<CMidiTempo*>(e)->GetTempo()); }},
      {"key signature",
       [](unsigned int id) {
         auto* k = new CMidiMetaKeySignature(id);
         k->SetTimes(90, 90);
         // A negative key, so that a restore which lost the sign would be noticed.
         k->SetKey(-3);
         return k;
       },
       [](CMidiTrackEvent* e) { return Describe(e) + " k" + std::to_string(dynamic_cast<CMidiMetaKeySignature*>(e)->GetKey()); }},
      {"smpte",
       [](unsigned int id) {
         auto* s = new CMidiMetaSMPTE(id);
         // Read back as encoded bytes through the common meta event base, as the port and raw data
         // entries are, so the check covers the stored form and not just a getter.
         s->SetOffset({1, 2, 3, 4, 5});
         return s;
       },
       [](CMidiTrackEvent* e) { return Describe(e) + " " + Hex(dynamic_cast<CMidiMetaEvent*>(e)->GetMetaData()); }},
      {"port",
       [](unsigned int id) {
         auto* n = new CMidiMetaNumber(id, CMidiMetaNumber::kPort);
         n->SetValue(2);
         return n;
       },
       [](CMidiTrackEvent* e) { return Describe(e) + " " + Hex(dynamic_cast<CMidiMetaEvent*>(e)->GetMetaData()); }},
      {"raw data",
       [](unsigned int id) {
         auto* d = new CMidiMetaData(id, 0x7F);
         d->SetData({0, 0, 0x41});
         return d;
       },
       [](CMidiTrackEvent* e) { return Describe(e) + " " + Hex(dynamic_cast<CMidiMetaEvent*>(e)->GetMetaData()); }},
      {"marker",
       [](unsigned int id) {
         auto* t = new CMidiMetaText(id, CMidiMetaText::kMarker);
         t->SetText("Coda");
         return t;
       },
       [](CMidiTrackEvent* e) { return Describe(e) + " " + dynamic_cast<CMidiMetaText*>(e)->GetText().GetString(); }},
      {"system exclusive",
       [](unsigned int id) {
         auto* x = new CMidiSysExEvent(id);
         x->SetData({0x7E, 0xF7});
         return x;
       },
       [](CMidiTrackEvent* e) { return Describe(e) + " " + Hex(dynamic_cast<CMidiSysExEvent*>(e)->GetSysExData()); }},
      {"system common",
       [](unsigned int id) {
         // System common events derive from the system exclusive class, which is why the content
         // function can read their data through a cast to CMidiSysExEvent.
         auto* x = new CMidiSysCommon(id, 0xF2);
         x->SetData({0x00, 0x08});
         return x;
       },
       [](CMidiTrackEvent* e) { return Describe(e) + " " + Hex(dynamic_cast<CMidiSysExEvent*>(e)->GetSysExData()); }},
  };
  return kinds;
}

// Each kind goes through delete, undo, redo and undo again. The second round matters because the
// deletion must still hold the whole event after it has been undone once.
TEST(MidiEventAtoms, UndoingADeletionRestoresTheWholeEvent) {
  for (const Kind& kind : Kinds()) {
    // A new fixture for each kind gives it an empty bar and an empty history, so one kind cannot
    // affect the next.
    EditFixture f;
    unsigned int id = f.midi.GenID();
    CMidiTrackEvent* event = kind.make(id);
    // The event goes into the bar directly, not through the operator, so the history holds nothing
    // but the deletion and one undo is enough to bring it back.
    ASSERT_TRUE(event->InsertSelfToMeasure(f.Measure())) << kind.name;
    // Taken after the insertion, so that anything the insertion itself sets on the event is part
    // of the expected text.
    std::string before = kind.content(event);

    // What runs between BeginOperation and FinishOperation becomes one undo step.
    f.op.BeginOperation(44182);
    EXPECT_TRUE(event->OpRemove(&f.op)) << kind.name;
    f.op.FinishOperation();
    EXPECT_EQ(f.Find(id), nullptr) << kind.name;

    ASSERT_TRUE(f.undo.Undo()) << kind.name;
    // The event is found by its old identifier, so the undo must restore that as well as the
    // values.
    CMidiTrackEvent* back = f.Find(id);
    ASSERT_NE(back, nullptr) << kind.name;
    EXPECT_EQ(kind.content(back), before) << kind.name;

    ASSERT_TRUE(f.undo.Redo()) << kind.name;
    EXPECT_EQ(f.Find(id), nullptr) << kind.name;
    ASSERT_TRUE(f.undo.Undo()) << kind.name;
    ASSERT_NE(f.Find(id), nullptr) << kind.name;
    EXPECT_EQ(kind.content(f.Find(id)), before) << kind.name;
  }
}

TEST(MidiEventAtoms, InsertionMakesTheEventOfItsStatusOrNothing) {
  EditFixture f;
  // Arguments after the instrument are time, length, pitch and velocity. OpInsert is called
  // without an open operation and still leaves a step that a single undo takes back.
  CMidiNote* note = CMidiNote::OpInsert(&f.op, f.Measure(), nullptr, 120, 0, 64, 80);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->GetPitch(), 64);
  EXPECT_EQ(note->GetVelocity(MIDI_TIME_PLAYED), 80);
  EXPECT_EQ(note->GetTime(MIDI_TIME_DISPLAY), 120);
  unsigned int id = note->GetID();
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(f.Find(id), nullptr);
  ASSERT_TRUE(f.undo.Redo());
  // The cast checks that redo makes a note again, not just some event under the same identifier.
  ASSERT_NE(dynamic_cast<CMidiNote*>(f.Find(id)), nullptr);
  EXPECT_EQ(dynamic_cast<CMidiNote*>(f.Find(id))->GetPitch(), 64);

  // A status without an event class inserts nothing and says so.
  EXPECT_FALSE(COpMidiEventIns::DoIt(f.Measure(), f.midi.GenID(), 0, 0x85, 0));
  // 0xF4 is undefined in the MIDI standard. The static DoIt and an atom's Execute are two ways to
  // the same insertion, and both must report the failure.
  COpMidiEventIns unknown(f.Measure(), f.midi.GenID(), 0, 0xF4, 0);
  EXPECT_FALSE(unknown.Execute());
  // An identifier the measure already holds is not inserted twice.
  EXPECT_FALSE(COpMidiEventIns::DoIt(f.Measure(), id, 0, 0xB0, 0));
  // The count is compared after the attempt, so a null result cannot hide an event that was left
  // in the bar. 0x77 is below 0x80 and therefore not a status byte at all.
  int count = f.Measure()->GetNumEvents();
  f.op.BeginOperation(44181);
  EXPECT_EQ(CMidiOperations::OpInsertInternal<CMidiNote>(&f.op, f.Measure(), 0, 0x77, 0), nullptr);
  f.op.FinishOperation();
  EXPECT_EQ(f.Measure()->GetNumEvents(), count);
}

TEST(MidiEventAtoms, ValueChangesUndo) {
  EditFixture f;
  // After the time come the controller number, 7, and its value, 100.
  CMidiControlEvent* control = CMidiControlEvent::OpInsert(&f.op, f.Measure(), nullptr, 10, 7, 100);
  // 8191 is the highest value of a signed 14-bit bend.
  CMidiPitchBend* bend = CMidiPitchBend::OpInsert(&f.op, f.Measure(), nullptr, 20, 8191);
  // Pressure comes before pitch in this call: 5 is the pressure and 61 the pitch, as the checks
  // below confirm.
  CMidiKeyPressure* key = CMidiKeyPressure::OpInsert(&f.op, f.Measure(), nullptr, 30, 5, 61);
  ASSERT_NE(control, nullptr);
  ASSERT_NE(bend, nullptr);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(control->GetValue(), 100);
  EXPECT_EQ(bend->GetBend(), 8191);
  EXPECT_EQ(key->GetPitch(), 61);
  EXPECT_EQ(key->GetPressure(), 5);

  // Changes to three events share one operation, so a single undo must put all their old values
  // back. The same pointers are used afterwards because value changes edit the events in place.
  f.op.BeginOperation(44147);
  control->OpChangeControl(&f.op, 1, 5000);
  bend->OpChangeBend(&f.op, -1);
  key->OpChangePitch(&f.op, 62);
  key->OpChangePressure(&f.op, 6);
  f.op.FinishOperation();
  EXPECT_EQ(control->GetControllerNumber(), 1);
  EXPECT_EQ(control->GetValue(), 5000);
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(control->GetControllerNumber(), 7);
  EXPECT_EQ(control->GetValue(), 100);
  EXPECT_EQ(bend->GetBend(), 8191);
  EXPECT_EQ(key->GetPitch(), 61);
  EXPECT_EQ(key->GetPressure(), 5);

  // Tied pieces without a score twin all take a new pitch.
  CMidiNote* a = CMidiNote::OpInsert(&f.op, f.Measure(), nullptr, 0, 0, 60, 90);
  // The second piece is made, inserted and tied by hand, outside the history. The undo below
  // therefore takes back the pitch change alone and leaves the tie standing.
  auto* b = new CMidiNote(f.midi.GenID(), 60, 90, 0, 10);
  b->InsertSelfToMeasure(f.part->GetTempoTrack()->GetMeasureAtPos(1));
  a->SetNextTiedNote(b);
  f.op.BeginOperation(137);
  a->OpChangePitch(&f.op, 65);
  f.op.FinishOperation();
  // Only the first piece was told to change; the new pitch reached the second through the tie. The
  // undo has to go back along both pieces too.
  EXPECT_EQ(b->GetPitch(), 65);
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(a->GetPitch(), 60);
  EXPECT_EQ(b->GetPitch(), 60);

  CMidiTempo* tempo = new CMidiTempo(f.midi.GenID());
  tempo->InsertSelfToMeasure(f.Measure());
  tempo->SetTempo(500000);
  f.op.BeginOperation(44181);
  // Runs the tempo atom directly instead of through a method of the event. The test must not
  // delete the atom, because the undo below still needs it.
  CMidiAtomOperation::Run(&f.op, new COpMidiTempoChg(tempo, 250000));
  f.op.FinishOperation();
  EXPECT_EQ(tempo->GetTempo(), 250000);
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(tempo->GetTempo(), 500000);
}

TEST(MidiEventAtoms, ATempoAtABarStartChangesTheTempoInForceOrInsertsOne) {
  EditFixture f;
  // Counts the tempo events that lie in a bar, which tells an inserted tempo from a changed one.
  auto tempi = [&](int bar) {
    int count = 0;
    for (CMidiTrackEvent* e : f.Bar(bar)->GetTempoMeasure()->GetEvents()) count += dynamic_cast<CMidiTempo*>(e) != nullptr;
    return count;
  };
  // Each call is an operation of its own, so a call that changes something adds one undo step and
  // a call that changes nothing should add none.
  auto run = [&](int bar, long tempo) {
    f.op.BeginOperation(44069);
    f.Bar(bar)->OpChangeTempoOnMeasureStart(&f.op, tempo);
    f.op.FinishOperation();
  };
  // The precondition for the first run: with no tempo in force anywhere up to just after the
  // second bar's start, the change has to insert one.
  ASSERT_EQ(f.midi.GetLastTempoForTime(f.Bar(1)->GetStartTime() + 1), nullptr);
  run(0, 600000);  // none in force: one at time 0 of the bar
  ASSERT_EQ(tempi(0), 1);
  // Time 1 is just past the bar start, so the tempo inserted at 0 is already in force there.
  CMidiTempo* first = f.midi.GetLastTempoForTime(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetTempo(), 600000);
  EXPECT_EQ(first->GetTime(MIDI_TIME_PLAYED), 0);
  run(1, 300000);  // the tempo in force lies in the bar before: it changes
  EXPECT_EQ(tempi(1), 0);
  EXPECT_EQ(first->GetTempo(), 300000);
  run(1, 300000);  // the same tempo: nothing to do
  // Three runs, two steps: the insertion and the change to 300000. The repeated 300000 leaves no
  // empty step.
  EXPECT_EQ(f.undo.GetUndoStackLength(), 2);
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(first->GetTempo(), 600000);
  // The second undo removes the inserted tempo, so the check counts events and no longer touches
  // the first pointer.
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(tempi(0), 0);
}

TEST(MidiEventAtoms, ATimeMoveAcrossABarLineUndoesIntoItsFirstMeasure) {
  EditFixture f;
  CMidiTrack* track = f.part->GetTempoTrack();
  CMidiPitchBend* bend = CMidiPitchBend::OpInsert(&f.op, f.Measure(), nullptr, 100, 5);
  ASSERT_NE(bend, nullptr);
  // The new time is absolute, counted from the start of the track. With a bar of 1920 ticks the
  // target would be 1950, which is 30 ticks into the second bar; the move must change both the
  // measure and the time within it.
  long barLength = f.Bar(0)->GetMeasureDuration();
  f.op.BeginOperation(44152);
  bend->OpChangeTime(&f.op, barLength + 30);
  f.op.FinishOperation();
  EXPECT_EQ(bend->GetMeasure(), track->GetMeasureAtPos(1));
  EXPECT_EQ(bend->GetTime(MIDI_TIME_PLAYED), 30);
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(bend->GetMeasure(), f.Measure());
  EXPECT_EQ(bend->GetAbsTime(), 100);
  ASSERT_TRUE(f.undo.Redo());
  EXPECT_EQ(bend->GetMeasure(), track->GetMeasureAtPos(1));
  ASSERT_TRUE(f.undo.Undo());

  // A move to the time the event has records nothing.
  unsigned int id = bend->GetID();
  f.op.BeginOperation(44152);
  bend->OpChangeTime(&f.op, 100);
  f.op.FinishOperation();
  ASSERT_TRUE(f.undo.Undo());  // undoes the insertion, not an empty move
  EXPECT_EQ(f.Measure()->GetEventByID(id), nullptr);
}

TEST(MidiEventAtoms, ChannelAndInstrumentChangesUndoAndADeletionGetsItsInstrumentBack) {
  EditFixture f;
  // Declared after the fixture and so destroyed before it, while the events in the fixture's MIDI
  // data still refer to instruments of this list. That is why the test ends by clearing the data.
  CInstrumentList list(&f.document);
  // Channel changes look for an instrument through the document, so the list has to be attached
  // before the first one.
  f.document.m_pInstruments = &list;
  CMidiInstrument* strings = list.MakeInstrument();
  strings->SetChannel(2);
  CMidiPitchBend* bend = CMidiPitchBend::OpInsert(&f.op, f.Measure(), strings, 0, 300);
  ASSERT_NE(bend, nullptr);
  EXPECT_EQ(bend->GetInstrument(), strings);
  // The event was given no channel of its own; it reports that of its instrument, 2.
  EXPECT_EQ(bend->GetVoiceOrChannel(), 2);

  // No instrument plays on channel 5 yet: one is made for it.
  size_t before = list.GetInstruments().size();
  f.op.BeginOperation(44140);
  bend->OpChangeChannel(&f.op, 5);
  f.op.FinishOperation();
  ASSERT_NE(bend->GetInstrument(), nullptr);
  EXPECT_EQ(bend->GetInstrument()->GetChannel(), 5);
  EXPECT_EQ(list.GetInstruments().size(), before + 1);
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(bend->GetInstrument(), strings);
  EXPECT_EQ(list.GetInstruments().size(), before + 1);  // the made instrument stays

  unsigned int id = bend->GetID();
  f.op.BeginOperation(44182);
  bend->OpRemove(&f.op);
  f.op.FinishOperation();
  // The bend was the only user of the instrument. A deleted event held by the history must not
  // count as a use.
  EXPECT_EQ(strings->GetUseCount(), 0);
  ASSERT_TRUE(f.undo.Undo());
  auto* back = dynamic_cast<CMidiPitchBend*>(f.Find(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetInstrument(), strings);
  EXPECT_EQ(back->GetBend(), 300);
  // The undo must register the restored event with its instrument exactly once: 0 would mean a
  // link without a count, 2 a double registration.
  EXPECT_EQ(strings->GetUseCount(), 1);
  f.midi.ClearMidi();  // the events go before the list that holds their instruments
}

// The pieces of a note's tie chain, from the first.
std::vector<CMidiNote*> Chain(CMidiNote* note) {
  std::vector<CMidiNote*> pieces;
  // Starts from the first tied note, so any piece may be passed in and the whole chain comes back.
  // An untied note gives a list of one.
  for (CMidiNote* n = note->GetFirstTiedNote(); n != nullptr; n = n->GetNextTiedNote()) pieces.push_back(n);
  return pieces;
}

TEST(MidiEventAtoms, ALongNoteBecomesATieChainOverItsBarLines) {
  EditFixture f;
  long bar = f.Bar(0)->GetMeasureDuration();
  // With a bar of 1920 ticks the note would start at 1860 and last 2080, ending at 3940. It fills
  // the last 60 ticks of the first bar, all 1920 of the second and 100 of the third.
  CMidiNote* note = CMidiNote::OpInsert(&f.op, f.Measure(), nullptr, bar - 60, 60 + bar + 100, 62, 90);
  ASSERT_NE(note, nullptr);
  std::vector<CMidiNote*> pieces = Chain(note);
  ASSERT_EQ(pieces.size(), 3u);  // the third bar was made for the note's end
  EXPECT_EQ(pieces[0]->GetDuration(MIDI_TIME_PLAYED), 60);
  EXPECT_EQ(pieces[1]->GetDuration(MIDI_TIME_PLAYED), bar);
  EXPECT_EQ(pieces[2]->GetDuration(MIDI_TIME_PLAYED), 100);
  // Only the last piece of a chain has an end event; the others go on in the piece they are tied
  // to. An end event on an earlier piece would stop the note at a bar line.
  EXPECT_EQ(pieces[0]->GetEnd(), nullptr);
  EXPECT_EQ(pieces[1]->GetEnd(), nullptr);
  ASSERT_NE(pieces[2]->GetEnd(), nullptr);
  EXPECT_EQ(pieces[2]->GetEnd()->GetAbsTime(), 2 * bar + 100);
  EXPECT_EQ(note->GetTotalDuration(MIDI_TIME_PLAYED), 60 + bar + 100);
  for (CMidiNote* piece : pieces) EXPECT_EQ(piece->GetPitch(), 62);

  // Shorter: the chain shrinks back into the first bar.
  f.op.BeginOperation(44153);
  // The start stays at bar - 60, so a length of 30 ends the note at bar - 30. The later pieces go,
  // and the end event has to return to the first piece.
  note->OpChangeDuration(&f.op, 30);
  f.op.FinishOperation();
  EXPECT_EQ(Chain(note).size(), 1u);
  ASSERT_NE(note->GetEnd(), nullptr);
  EXPECT_EQ(note->GetEnd()->GetTime(MIDI_TIME_PLAYED), bar - 30);
  ASSERT_TRUE(f.undo.Undo());
  // The first piece is the same object throughout, so the pointer still leads to the chain that
  // the undo rebuilt.
  EXPECT_EQ(Chain(note).size(), 3u);
  EXPECT_EQ(note->GetTotalDuration(MIDI_TIME_PLAYED), 60 + bar + 100);

  // Removing the note takes its pieces; undo brings the whole chain back.
  unsigned int id = note->GetID();
  f.op.BeginOperation(44182);
  note->OpRemove(&f.op);
  f.op.FinishOperation();
  EXPECT_EQ(f.Find(id), nullptr);
  // Goes through all bars of the track, the added third one included, because a forgotten piece
  // would lie outside the bar that Find looks in.
  for (int i = 0; i < f.part->GetTempoTrack()->GetNumMeasures(); ++i)
    for (CMidiTrackEvent* e : f.part->GetTempoTrack()->GetMeasureAtPos(i)->GetEvents())
      EXPECT_EQ(dynamic_cast<CMidiNote*>(e), nullptr);
  ASSERT_TRUE(f.undo.Undo());
  auto* back = dynamic_cast<CMidiNote*>(f.Find(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Chain(back).size(), 3u);
  EXPECT_EQ(back->GetTotalDuration(MIDI_TIME_PLAYED), 60 + bar + 100);
  EXPECT_EQ(back->GetVelocity(MIDI_TIME_PLAYED), 90);

  // Moving the note and its length together, undone, puts it back.
  f.op.BeginOperation(44152);
  // Start 10 and length 20 end at 30, within the first bar, so the chain shrinks to one piece.
  // Time and length must come back together: the old length is only split correctly from the old
  // start.
  back->OpChangeTimeAndDuration(&f.op, 10, 20);
  f.op.FinishOperation();
  EXPECT_EQ(back->GetMeasure(), f.Measure());
  EXPECT_EQ(back->GetAbsTime(), 10);
  EXPECT_EQ(Chain(back).size(), 1u);
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(back->GetAbsTime(), bar - 60);
  EXPECT_EQ(back->GetTotalDuration(MIDI_TIME_PLAYED), 60 + bar + 100);
}

}  // namespace

TEST(MidiEventAtoms, MetaAndSystemEventsInsertAndChangeUndoably) {
  EditFixture f;
  struct Case {
    // A case inserts an event with one value, changes it to another and reads the value as text.
    // The insertion opens its own undo step and the change runs in a second, so each case adds
    // two.
    const char* what;
    std::function<CMidiTrackEvent*()> insert;  // inserts with one value
    std::function<void(CMidiTrackEvent*)> change;  // changes it to another
    std::function<std::string(CMidiTrackEvent*)> value;
  };
  // Compares the encoded bytes, so a change that updated a member but not the data derived from it
  // would be noticed.
  auto bytes = [](CMidiTrackEvent* e) { return Hex(dynamic_cast<CMidiMetaEvent*>(e)->GetMetaData()); };
  auto sysex = [](CMidiTrackEvent* e) { return Hex(dynamic_cast<CMidiSysExEvent*>(e)->GetSysExData()); };
  // The functions hold the fixture by reference and must not outlive it. The sequence number 258
  // is 1 * 256 + 2, so it needs both of its bytes, while the value it changes to, 7, fits in one.
  const std::vector<Case> cases = {
      {"tempo", [&] { return CMidiTempo::OpInsert(&f.op, f.Measure(), 10, 400000); },
       [&](CMidiTrackEvent* e) { dynamic_cast<CMidiTempo*>(e)->OpChangeTempo(&f.op, 600000); }, bytes},
      {"key", [&] { return CMidiMetaKeySignature::OpInsert(&f.op, f.Measure(), 20, 3, 0); },
       [&](CMidiTrackEvent* e) { dynamic_cast<CMidiMetaKeySignature*>(e)->OpChangeKey(&f.op, -2); }, bytes},
      {"smpte", [&] { return CMidiMetaSMPTE::OpInsert(&f.op, f.Measure(), 30, {1, 2, 3, 4, 5}); },
       [&](CMidiTrackEvent* e) { dynamic_cast<CMidiMetaSMPTE*>(e)->OpChangeOffset(&f.op, {9, 8, 7, 6, 5}); }, bytes},
      {"sequence number", [&] { return CMidiMetaNumber::OpInsert(&f.op, 0x00, f.Measure(), 0, 258); },
       [&](CMidiTrackEvent* e) { dynamic_cast<CMidiMetaNumber*>(e)->OpChangeValue(&f.op, 7); }, bytes},
      {"raw data", [&] { return CMidiMetaData::OpInsert(&f.op, 0x7F, f.Measure(), 40, {1, 2}); },
       [&](CMidiTrackEvent* e) { dynamic_cast<CMidiMetaData*>(e)->OpChangeData(&f.op, {3}); }, bytes},
      {"text", [&] { return CMidiMetaText::OpInsert(&f.op, CMidiMetaText::kCuePoint, f.Measure(), 50, "in"); },
       [&](CMidiTrackEvent* e) { dynamic_cast<CMidiMetaText*>(e)->OpChangeText(&f.op, "out"); }, bytes},
      {"lyric", [&] { return CMidiLyricText::OpInsert(&f.op, f.Measure(), 60, "la "); },
       [&](CMidiTrackEvent* e) { dynamic_cast<CMidiLyricText*>(e)->OpChangeText(&f.op, "li-"); }, bytes},
      {"meter", [&] { return CMidiTimeSignature::OpInsert(&f.op, f.Measure(), 0, {3, 4, 24, 8}); },
       [&](CMidiTrackEvent* e) { dynamic_cast<CMidiTimeSignature*>(e)->OpChangeSignature(&f.op, {6, 8, 36, 8}); },
       bytes},
      {"system exclusive", [&] { return CMidiSysExEvent::OpInsert(&f.op, f.Measure(), 70, {0x7E, 0xF7}); },
       [&](CMidiTrackEvent* e) { dynamic_cast<CMidiSysExEvent*>(e)->OpChangeData(&f.op, {0x7F, 0xF7}); }, sysex},
      {"system common", [&] { return CMidiSysCommon::OpInsert(&f.op, 0xF3, f.Measure(), 80, {5}); },
       [&](CMidiTrackEvent* e) { dynamic_cast<CMidiSysExEvent*>(e)->OpChangeData(&f.op, {6}); }, sysex},
  };
  // The cases share one fixture and one history. Each undoes its two steps and redoes both, so the
  // next case starts with nothing left to redo and its own steps on top.
  for (const Case& c : cases) {
    CMidiTrackEvent* event = c.insert();
    ASSERT_NE(event, nullptr) << c.what;
    // Kept because undoing the insertion takes the event away; from then on it can only be found
    // by identifier.
    unsigned int id = event->GetID();
    std::string inserted = c.value(event);
    f.op.BeginOperation(1);
    c.change(event);
    f.op.FinishOperation();
    std::string changed = c.value(event);
    // Without this check a change that did nothing would pass the undo comparison below.
    EXPECT_NE(changed, inserted) << c.what;
    ASSERT_TRUE(f.undo.Undo()) << c.what;
    EXPECT_EQ(c.value(f.Find(id)), inserted) << c.what;
    ASSERT_TRUE(f.undo.Undo()) << c.what;
    EXPECT_EQ(f.Find(id), nullptr) << c.what;
    ASSERT_TRUE(f.undo.Redo()) << c.what;
    // The first redo brings the event back and the second repeats the change on it, so the change
    // must reach the restored event even if that is a new object.
    ASSERT_TRUE(f.undo.Redo()) << c.what;
    EXPECT_EQ(c.value(f.Find(id)), changed) << c.what;
  }
  // A system-common event keeps the type it was inserted with.
  auto* common = CMidiSysCommon::OpInsert(&f.op, 0xF2, f.Measure(), 90, {0, 8});
  ASSERT_NE(common, nullptr);
  // The status is 0xF7, not the type; the 0xF2 given at insertion is held separately and read
  // through GetSysExType.
  EXPECT_EQ(common->GetStatus(), 0xF7);
  EXPECT_EQ(common->GetSysExType(), 0xF2);
  // Equal bytes record nothing.
  int before = f.undo.GetUndoStackLength();
  f.op.BeginOperation(1);
  common->OpChangeData(&f.op, {0, 8});
  f.op.FinishOperation();
  EXPECT_EQ(f.undo.GetUndoStackLength(), before);
}

TEST(MidiEventAtoms, AnInstrumentNameKeepsItsInstrumentThroughUndo) {
  EditFixture f;
  CInstrumentList list(&f.document);
  f.document.m_pInstruments = &list;
  CMidiInstrument* instrument = list.MakeInstrument();
  ASSERT_NE(instrument, nullptr);
  // The name is set before the insertion, so the event's text can be checked against it.
  instrument->SetName("Horn");
  CMidiInstrumentNameText* name = CMidiInstrumentNameText::OpInsert(&f.op, f.Measure(), 0, instrument);
  ASSERT_NE(name, nullptr);
  unsigned int id = name->GetID();
  EXPECT_EQ(name->GetText(), "Horn");
  f.op.BeginOperation(44182);
  EXPECT_TRUE(name->OpRemove(&f.op));
  f.op.FinishOperation();
  ASSERT_TRUE(f.undo.Undo());
  auto* back = dynamic_cast<CMidiInstrumentNameText*>(f.Find(id));
  ASSERT_NE(back, nullptr);
  // The same instrument object must come back. Comparing the text alone would also pass for an
  // event that held the name but had lost its instrument.
  EXPECT_EQ(back->GetInstrument(), instrument);
  // The removal is already undone, so this step takes back the insertion, and no event that refers
  // to the instrument is left in the bar when the list is destroyed.
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(f.Find(id), nullptr);
  // The list is destroyed before the fixture, so the document must not keep its address.
  f.document.m_pInstruments = nullptr;
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
