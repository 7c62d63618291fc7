// Tracks with notes: the automatic program change of a staff track, a note
// lengthened over two bar lines and back, a note resized within its bar
// (its end among the events of its new time, the identifiers it takes, by
// the general path and by the path for an end known to lie in the bar), a
// note of the last bar that ends at its bar line or past it, a note just
// made released over bar lines as the rebuild makes the chain, sustain
// pedals at one tick, the drum bars filled from a pattern over a
// multi-bar rest, and the usage counts of instruments counted in turn,
// inline and the general way.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "score-base/midi-link/CDrumData.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "score-model/structure/CStaff.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

struct NotesFixture : MidiFixture {
  NotesFixture() : list(&document) {
    document.m_pInstruments = &list;
    track = new CMidiTrack(midi.GenID(), part, false);
    part->AppendTrack(track);
    for (int i = 0; i < 4; ++i) part->AppendNewSystem(true);
  }
  // The events go before the instruments they play with.
  ~NotesFixture() { midi.ClearMidi(); }
  CMidiMeasure* Measure(int bar) const { return Bar(bar)->GetMeasure(1); }
  // Per bar of the track: (status, time) of each event.
  std::vector<std::vector<std::pair<int, long>>> Layout() const {
    std::vector<std::vector<std::pair<int, long>>> out;
    for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
      out.emplace_back();
      for (CMidiTrackEvent* e : m->GetEvents()) out.back().emplace_back(e->GetStatus(), e->GetTime(MIDI_TIME_PLAYED));
    }
    return out;
  }
  CInstrumentList list;
  CMidiTrack* track;
};

int CountDefaultPrograms(const CMidiTrack* track) {
  int count = 0;
  for (CMidiTrackEvent* e = track->GetNextEvent(nullptr, 0xC0, 0); e != nullptr; e = track->GetNextEvent(e, 0xC0, 0))
    count += static_cast<CMidiProgramChange*>(e)->IsDefault() ? 1 : 0;
  return count;
}

}  // namespace

TEST(MidiTrackNotes, AStaffTracksFirstNoteOfAnInstrumentBringsItsProgramChange) {
  NotesFixture f;
  CStaff staff(f.midi.GenID());
  f.track->SetCorrespondingStaff(&staff);
  CMidiInstrument* flute = f.list.MakeInstrument();
  auto* note = new CMidiNote(f.midi.GenID(), 60, 90, 120, 60);
  f.Measure(1)->InsertEvent(note);
  note->SetInstrument(flute);
  EXPECT_EQ(CountDefaultPrograms(f.track), 1);
  CMidiTrackEvent* program = f.track->GetNextEvent(nullptr, 0xC0, 0);
  EXPECT_EQ(program->GetMeasure(), f.Measure(0));
  EXPECT_EQ(program->GetTime(MIDI_TIME_PLAYED), 0);
  EXPECT_EQ(f.track->GetInstrumentUsage(flute), 2);
  EXPECT_EQ(f.track->GetInstrumentNoteUsage(flute), 1);

  note->RemoveSelf();
  EXPECT_EQ(CountDefaultPrograms(f.track), 0);
  EXPECT_EQ(f.track->GetInstrumentUsage(flute), 0);
  EXPECT_EQ(f.track->GetInstrumentNoteUsage(flute), 0);
  f.track->SetCorrespondingStaff(nullptr);
}

TEST(MidiTrackNotes, UsageOfInstrumentsCountedInTurnFollowsTheTablesThroughNoneAndBack) {
  NotesFixture f;
  CMidiInstrument* flute = f.list.MakeInstrument();
  CMidiInstrument* oboe = f.list.MakeInstrument();
  f.track->IncNoteUsage(flute);
  f.track->IncUsage(oboe);
  f.track->IncNoteUsage(flute);
  EXPECT_EQ(f.track->GetInstrumentUsage(flute), 2);
  EXPECT_EQ(f.track->GetInstrumentNoteUsage(flute), 2);
  EXPECT_EQ(f.track->GetInstrumentUsage(oboe), 1);
  f.track->DecNoteUsage(flute);
  f.track->DecUsage(oboe);
  f.track->DecNoteUsage(flute);
  // Counted down to none, an instrument leaves both tables; one more
  // release finds nothing to count.
  f.track->DecUsage(oboe);
  f.track->DecNoteUsage(flute);
  EXPECT_TRUE(f.track->GetInstrumentUsageTable().empty());
  EXPECT_TRUE(f.track->GetInstrumentNoteUsageTable().empty());
  f.track->IncNoteUsage(flute);
  f.track->IncUsage(oboe);
  f.track->IncUsage(flute);
  EXPECT_EQ(f.track->GetInstrumentUsage(flute), 2);
  EXPECT_EQ(f.track->GetInstrumentNoteUsage(flute), 1);
  EXPECT_EQ(f.track->GetInstrumentUsage(oboe), 1);
  EXPECT_EQ(f.track->GetInstrumentUsageTable().size(), 2u);
  f.track->DecUsage(flute);
  f.track->DecNoteUsage(flute);
  f.track->DecUsage(oboe);
}

// The inline count of the instrument counted last, as a read's listing
// takes it first, against a second track counted the general way only: it
// must refuse while the instrument is not the last one counted in either
// table it touches (an oboe's controller counted after a flute's note
// leaves the flute last in the note table alone), and the tables of both
// tracks must agree after every step.
TEST(MidiTrackNotes, TheInlineCountOfTheLastInstrumentCountsAsTheGeneralWay) {
  NotesFixture f;
  auto* general = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(general);
  CMidiInstrument* flute = f.list.MakeInstrument();
  CMidiInstrument* oboe = f.list.MakeInstrument();
  struct Step {
    CMidiInstrument* instrument;
    bool note;
    bool inlined;
  };
  const Step steps[] = {{flute, true, false}, {flute, true, true},  {flute, false, true},
                        {oboe, false, false}, {oboe, true, false},  {oboe, true, true},
                        {oboe, false, true},  {flute, false, false}, {flute, true, false}};
  for (const Step& step : steps) {
    const bool counted = f.track->IncLastUsage(step.instrument, step.note);
    EXPECT_EQ(counted, step.inlined);
    if (!counted) step.note ? f.track->IncNoteUsage(step.instrument) : f.track->IncUsage(step.instrument);
    step.note ? general->IncNoteUsage(step.instrument) : general->IncUsage(step.instrument);
    EXPECT_EQ(f.track->GetInstrumentUsageTable(), general->GetInstrumentUsageTable());
    EXPECT_EQ(f.track->GetInstrumentNoteUsageTable(), general->GetInstrumentNoteUsageTable());
  }
  EXPECT_EQ(f.track->GetInstrumentNoteUsage(oboe), 2);
  EXPECT_EQ(f.track->GetInstrumentNoteUsage(flute), 3);
}

TEST(MidiTrackNotes, ANoteLengthenedOverTwoBarLinesAndBackLeavesTheBarsAsTheyWere) {
  NotesFixture f;
  auto* note = new CMidiNote(f.midi.GenID(), 64, 80, 240, 120);
  f.Measure(0)->InsertEvent(note);
  auto before = f.Layout();
  ASSERT_TRUE(f.track->SetNoteLength(note, 240 + 480 + 100));
  EXPECT_NE(note->GetNextTiedNote(), nullptr);
  ASSERT_NE(note->GetNextTiedNote()->GetNextTiedNote(), nullptr);
  EXPECT_EQ(note->GetTotalDuration(MIDI_TIME_PLAYED), 820);
  EXPECT_EQ(f.Measure(2)->GetNumEvents() > 0, true);
  ASSERT_TRUE(f.track->SetNoteLength(note, 120));
  EXPECT_EQ(note->GetNextTiedNote(), nullptr);
  EXPECT_EQ(f.Layout(), before);
}

// The resize keeps the note's own end event: it goes first among the events
// of its new time (before the end already there), and the resize takes one
// identifier when the length changes and none when it stays, so that the
// objects made after it get the identifiers they always got. A reader that
// knows the new end lies in the note's bar resizes it the same way without
// the general path; a note tied on into the next bar is refused there and
// left as it was.
TEST(MidiTrackNotes, ANoteResizedWithinItsBarMovesItsOwnEndAndTakesOneIdentifier) {
  using Resize = bool (CMidiTrack::*)(CMidiNote*, long);
  for (Resize resize : {&CMidiTrack::SetNoteLength, &CMidiTrack::SetLengthWithinBar}) {
    SCOPED_TRACE(resize == &CMidiTrack::SetNoteLength ? "the general path" : "within the bar");
    NotesFixture f;
    CMidiMeasure* bar = f.Measure(0);
    auto* early = new CMidiNote(f.midi.GenID(), 60, 80, 0, 120);
    auto* other = new CMidiNote(f.midi.GenID(), 62, 80, 60, 180);
    bar->InsertEvent(early);
    bar->InsertEvent(other);
    auto* control = new CMidiControlEvent(f.midi.GenID());
    control->SetControllerNumber(11);
    control->SetValue(70);
    control->SetTimes(240, 240);
    bar->InsertEvent(control);
    CMidiDurationEndEvent* end = early->GetEnd();
    CMidiDurationEndEvent* otherEnd = other->GetEnd();
    ASSERT_NE(end, nullptr);
    ASSERT_NE(otherEnd, nullptr);
    const std::vector<CMidiTrackEvent*> moved{early, other, end, otherEnd, control};
    auto listed = [bar] { return std::vector<CMidiTrackEvent*>(bar->GetEvents().begin(), bar->GetEvents().end()); };

    const unsigned int before = f.midi.GenID();
    ASSERT_TRUE((f.track->*resize)(early, 240));
    EXPECT_EQ(f.midi.GenID(), before + 2);
    EXPECT_EQ(early->GetEnd(), end);
    EXPECT_EQ(early->GetDuration(MIDI_TIME_PLAYED), 240);
    EXPECT_EQ(early->GetDuration(MIDI_TIME_DISPLAY), 240);
    EXPECT_EQ(end->GetTime(MIDI_TIME_PLAYED), 240);
    EXPECT_EQ(end->GetTime(MIDI_TIME_DISPLAY), 240);
    EXPECT_EQ(listed(), moved);

    const unsigned int again = f.midi.GenID();
    ASSERT_TRUE((f.track->*resize)(early, 240));
    EXPECT_EQ(f.midi.GenID(), again + 1);
    EXPECT_EQ(listed(), moved);
  }
  NotesFixture f;
  auto* tied = new CMidiNote(f.midi.GenID(), 64, 80, 240, 120);
  f.Measure(0)->InsertEvent(tied);
  ASSERT_TRUE(f.track->SetNoteLength(tied, 480));
  const auto layout = f.Layout();
  const unsigned int before = f.midi.GenID();
  EXPECT_FALSE(f.track->SetLengthWithinBar(tied, 100));
  EXPECT_EQ(f.midi.GenID(), before + 1);
  EXPECT_EQ(f.Layout(), layout);
  EXPECT_EQ(tied->GetTotalDuration(MIDI_TIME_PLAYED), 480);
}

// A note of the last bar that ends at its bar line asks for no more bars;
// one tick further brings a bar and a tied note in it.
TEST(MidiTrackNotes, ANoteOfTheLastBarMakesABarOnlyWhenItEndsPastTheBarLine) {
  NotesFixture f;
  const int bars = f.part->GetNumSystems();
  CMidiMeasure* last = f.Measure(bars - 1);
  auto* note = new CMidiNote(f.midi.GenID(), 64, 80, 240, 0);
  last->InsertEvent(note);
  const long room = last->GetMeasureDuration() - 240;
  ASSERT_TRUE(f.track->SetNoteLength(note, room));
  EXPECT_EQ(f.part->GetNumSystems(), bars);
  EXPECT_EQ(note->GetNextTiedNote(), nullptr);
  ASSERT_NE(note->GetEnd(), nullptr);
  EXPECT_EQ(note->GetEnd()->GetTime(MIDI_TIME_PLAYED), last->GetMeasureDuration());
  EXPECT_EQ(last->GetEvents().back(), note->GetEnd());
  ASSERT_TRUE(f.track->SetNoteLength(note, room + 1));
  EXPECT_EQ(f.part->GetNumSystems(), bars + 1);
  ASSERT_NE(note->GetNextTiedNote(), nullptr);
  EXPECT_EQ(note->GetTotalDuration(MIDI_TIME_PLAYED), room + 1);
}

TEST(MidiTrackNotes, SustainPedalsOfOneTickGoLowValueFirst) {
  NotesFixture f;
  auto pedal = [&](int value) {
    auto* control = new CMidiControlEvent(f.midi.GenID());
    control->SetControllerNumber(64);
    control->SetValue(value);
    control->SetTimes(0, 0);
    f.Measure(0)->InsertEvent(control);
    return control;
  };
  CMidiControlEvent* down = pedal(127);
  CMidiControlEvent* up = pedal(0);
  const auto& listed = f.Measure(0)->GetEvents();
  EXPECT_EQ(std::vector<CMidiTrackEvent*>(listed.begin(), listed.end()), (std::vector<CMidiTrackEvent*>{up, down}));
}

TEST(MidiTrackNotes, DrumBarsOfAMultiBarRestTakeConsecutivePatternBars) {
  NotesFixture f;
  CMidiTrack* drums = f.part->AddAutoDrumTrack();
  CMidiSystem* bar = f.Bar(0);
  bar->SetMultiRest(3);
  CDrumData pattern;
  for (unsigned short b = 0; b < 3; ++b) pattern.AddEvent(CDrumEvent{b, 0, 0, static_cast<unsigned char>(36 + b), 500, 100});
  CMidiMeasure* measure = bar->GetMeasureByTrack(drums);
  measure->UpdateDrumTrack(&pattern);
  std::vector<std::pair<int, long>> notes;
  int controllers = 0;
  for (CMidiTrackEvent* e : measure->GetEvents()) {
    if (auto* note = dynamic_cast<CMidiNote*>(e)) {
      notes.emplace_back(note->GetPitch(), note->GetTime(MIDI_TIME_PLAYED));
      EXPECT_EQ(note->GetInstrument(), f.list.GetPercussionInstrument());
      EXPECT_EQ(note->GetDuration(MIDI_TIME_PLAYED), 60);
    }
    controllers += e->GetStatus() == 0xB0 ? 1 : 0;
  }
  EXPECT_EQ(notes, (std::vector<std::pair<int, long>>{{36, 0}, {37, 480}, {38, 960}}));
  EXPECT_EQ(controllers, 2);  // the first bar keeps pan and volume
  // Without a pattern the bar is empty but for those.
  measure->UpdateDrumTrack(nullptr);
  EXPECT_EQ(measure->GetNumEvents() - (measure->GetNextEvent(nullptr, 0xC0, 0) != nullptr ? 1 : 0), 2);
}

// The views join the pieces of a sounding note: a tied piece in either
// time type; an added piece only in display time, and only where no tied
// piece is.
TEST(NoteChainForView, TiedPiecesFirstAndAddedPiecesOnlyInDisplayTime) {
  struct Case {
    bool tied, added;
    MidiTimeType type;
    const char* next;  // "tied", "added" or "none"
  } const cases[] = {
      {true, true, MIDI_TIME_DISPLAY, "tied"},  {true, false, MIDI_TIME_PLAYED, "tied"},
      {false, true, MIDI_TIME_DISPLAY, "added"}, {false, true, MIDI_TIME_PLAYED, "none"},
      {false, false, MIDI_TIME_DISPLAY, "none"},
  };
  for (const Case& c : cases) {
    CMidiNote note(1, 60, 90, 0, 120), tied(2, 60, 90, 120, 120), added(3, 60, 90, 120, 120);
    if (c.tied) note.SetNextTiedNote(&tied), tied.SetPrevTiedNote(&note);
    if (c.added) note.SetNextAddedNote(&added), added.SetPrevAddedNote(&note);
    CMidiNote* expected = std::string(c.next) == "tied" ? &tied : std::string(c.next) == "added" ? &added : nullptr;
    EXPECT_EQ(note.GetNextNoteForView(c.type), expected) << c.tied << c.added << int(c.type);
    CMidiNote* back = expected == nullptr ? nullptr : expected->GetPrevNoteForView(c.type);
    EXPECT_EQ(back, expected == nullptr ? nullptr : &note) << c.tied << c.added << int(c.type);
    // Unlink before the notes go.
    note.SetNextTiedNote(nullptr), tied.SetPrevTiedNote(nullptr);
    note.SetNextAddedNote(nullptr), added.SetPrevAddedNote(nullptr);
  }
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
