// Channel events and notes: the short messages they hand the playback
// engine, the bytes they write into a MIDI file and read back, their value
// rules, and the end events of notes and tie chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidiChannelPressure.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiEventStorage.h"
#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiKeyPressure.h"
#include "midi/model/CMidiMetaText.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSysExEvent.h"
#include "midi/model/MidiComparers.h"
#include "midi/model/MidiModelShared.h"
#include "midi/model/IMidiEventRect.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "score-base/midi-link/CScoreSyncObject.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using Bytes = std::vector<unsigned char>;

Bytes WrittenBy(CMidiTrackEvent& event, MidiTimeType type = MIDI_TIME_PLAYED) {
  CMidiFileHelper buffer(0, nullptr);
  EXPECT_TRUE(event.Write(&buffer, type));
  return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Reads the data bytes of an event; the buffer must be used up.
void ReadInto(CMidiEvent& event, const Bytes& bytes) {
  CMidiFileHelper buffer(static_cast<int>(bytes.size()), bytes.data());
  ASSERT_TRUE(event.Read(&buffer));
  EXPECT_EQ(buffer.GetRemaining(), 0);
}

// A view's rectangle of an event that counts how often its event tells it
// that it goes.
struct CountingRect : IMidiEventRect {
  void ClearEvent() override { ++cleared; }
  int cleared = 0;
};

struct Instrument {
  explicit Instrument(int channel, int device = 0, int transposition = 0) {
    instrument.SetChannel(static_cast<unsigned char>(channel));
    instrument.SetDevice(device);
    instrument.SetTransposition(transposition);
  }
  CMidiInstrument instrument;
};

TEST(ChannelEvents, ShortMessagesAndFileBytes) {
  Instrument ch3(3, 2);
  struct Case {
    const char* what;
    std::unique_ptr<CMidiEvent> event;
    unsigned long message;
    Bytes bytes;
  };
  auto pressure = std::make_unique<CMidiChannelPressure>(1);
  pressure->SetPressure(0x85);  // stored as given, masked in messages
  auto key = std::make_unique<CMidiKeyPressure>(2);
  key->SetPitch(60);
  key->SetPressure(33);
  auto pan = std::make_unique<CMidiControlEvent>(3);
  pan->SetControllerNumber(10);
  pan->SetValue(0x40 << 7);
  auto modulation = std::make_unique<CMidiControlEvent>(4);
  modulation->SetControllerNumber(1);
  modulation->SetValue((5 << 7) | 9);
  auto program = std::make_unique<CMidiProgramChange>(5);
  program->SetInstrumentType(41);
  auto bend = std::make_unique<CMidiPitchBend>(6);
  bend->SetBend(100);
  std::vector<Case> cases;
  cases.push_back({"channel pressure", std::move(pressure), 0x020005D3, {0xD3, 0x85}});
  cases.push_back({"key pressure", std::move(key), 0x02213CA3, {0xA3, 0x3C, 0x21}});
  cases.push_back({"pan", std::move(pan), 0x02400AB3, {0xB3, 0x0A, 0x40}});
  cases.push_back({"modulation MSB", std::move(modulation), 0x020501B3, {0xB3, 0x01, 0x05}});
  cases.push_back({"program", std::move(program), 0x020029C3, {0xC3, 0x29}});
  cases.push_back({"bend +100", std::move(bend), 0x024064E3, {0xE3, 0x64, 0x40}});
  for (Case& c : cases) {
    c.event->SetInstrument(&ch3.instrument);
    EXPECT_EQ(c.event->GetShortMessage(1), c.message) << c.what;
    EXPECT_EQ(WrittenBy(*c.event), c.bytes) << c.what;
    c.event->SetInstrument(nullptr);
  }
  // Without instrument: the type nibble on channel 0, channel -1 listed.
  CMidiPitchBend lone(7);
  EXPECT_EQ(lone.GetShortMessage(1), 0x004000E0u);
  EXPECT_EQ(lone.GetVoiceOrChannel(), -1);
}

TEST(ChannelEvents, PitchBendBoundsBothWays) {
  struct Case {
    int bend;
    unsigned char lsb, msb;
  };
  for (Case c : {Case{-8192, 0x00, 0x00}, Case{0, 0x00, 0x40}, Case{8191, 0x7F, 0x7F}, Case{-1, 0x7F, 0x3F}}) {
    CMidiPitchBend out(1);
    out.SetBend(c.bend);
    EXPECT_EQ(WrittenBy(out), Bytes({0xE0, c.lsb, c.msb})) << c.bend;
    CMidiPitchBend in(2);
    ReadInto(in, {c.lsb, c.msb});
    EXPECT_EQ(in.GetBend(), c.bend);
  }
}

TEST(ChannelEvents, ControllerValuesFollowTheControllersWidth) {
  CMidiControlEvent pan(1);
  ReadInto(pan, {0x0A, 0x40});
  EXPECT_EQ(pan.GetValue(), 8192);  // the 14-bit controller starts with its LSB at 0
  EXPECT_EQ(pan.GetDisplayValue(), 64);
  EXPECT_EQ(pan.GetParamString(5, MIDI_TIME_PLAYED), CString("64"));
  EXPECT_EQ(pan.GetParamString(6, MIDI_TIME_PLAYED), CString("0"));
  EXPECT_EQ(pan.GetParamCount(), 7);
  EXPECT_EQ(WrittenBy(pan), Bytes({0xB0, 0x0A, 0x40}));
  pan.SetLSBValue(5);
  EXPECT_EQ(pan.GetValue(), 8197);
  EXPECT_EQ(pan.GetShortMessage(2), 0x00052AB0u);  // the LSB message: controller 42
  EXPECT_EQ(pan.GetShortMessage(-1), 0u);
  pan.SetMSBValue(10);
  EXPECT_EQ(pan.GetValue(), 10 << 7);

  CMidiControlEvent sustain(2);
  sustain.SetControllerNumber(64);
  sustain.SetValue(300);
  EXPECT_EQ(sustain.GetValue(), 300 & 0x7F);
  sustain.SetMSBValue(10);
  EXPECT_EQ(sustain.GetValue(), 0);
  sustain.SetSwitchValue(true);
  EXPECT_EQ(sustain.GetValue(), 127);
  EXPECT_EQ(sustain.GetParamCount(), 6);
  EXPECT_TRUE(sustain.IsLSB());
  EXPECT_EQ(CMidiControlEvent::GetControllerName(64), CString("Sustain Pedal"));
  EXPECT_EQ(CMidiControlEvent::GetControllerName(500), CString("Poly Mode On"));

  CMidiControlEvent fresh(3);  // controller -1 is not a 14-bit one
  EXPECT_FALSE(fresh.IsMSB());
}

TEST(ChannelEvents, MuteAndTranspositionChangeTheFileBytesOnly) {
  Instrument muted(0);
  muted.instrument.SetMute(true);
  CMidiControlEvent volume(1);
  volume.SetControllerNumber(7);
  volume.SetValue(100 << 7);
  volume.SetInstrument(&muted.instrument);
  EXPECT_EQ(WrittenBy(volume), Bytes({0xB0, 0x07, 0x00}));
  EXPECT_EQ(volume.GetShortMessage(1), 0x006407B0u);
  volume.SetInstrument(nullptr);

  Instrument up(0, 0, 12);
  CMidiKeyPressure key(2);
  key.SetPitch(120);
  key.SetPressure(1);
  key.SetInstrument(&up.instrument);
  EXPECT_EQ(WrittenBy(key), Bytes({0xA0, 0x7F, 0x01}));
  EXPECT_EQ((key.GetShortMessage(1) >> 8) & 0xFF, 120u);
  key.SetInstrument(nullptr);
  key.SetPitch(200);
  EXPECT_EQ(key.GetPitch(), 127);
}

TEST(ChannelEvents, ReadsRefuseMissingDataBytes) {
  struct Case {
    const char* what;
    std::unique_ptr<CMidiEvent> event;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"program", std::make_unique<CMidiProgramChange>(1), {}});
  cases.push_back({"pressure", std::make_unique<CMidiChannelPressure>(2), {}});
  cases.push_back({"key pressure", std::make_unique<CMidiKeyPressure>(3), {0x3C}});
  cases.push_back({"control", std::make_unique<CMidiControlEvent>(4), {0x07}});
  cases.push_back({"bend", std::make_unique<CMidiPitchBend>(5), {0x00}});
  cases.push_back({"note", std::make_unique<CMidiNote>(6, 0x90), {0x3C}});
  for (Case& c : cases) {
    CMidiFileHelper buffer(static_cast<int>(c.bytes.size()), c.bytes.data());
    EXPECT_FALSE(c.event->Read(&buffer)) << c.what;
    EXPECT_EQ(buffer.GetOffset(), 0) << c.what;
  }
}

TEST(ChannelEvents, ADefaultProgramChangeFollowsItsInstrument) {
  Instrument piano(0);
  piano.instrument.SetBasicInstrument(19);
  CMidiProgramChange program(1);
  program.SetInstrumentType(5);
  program.SetInstrument(&piano.instrument);
  EXPECT_EQ(program.GetInstrumentType(), 5);
  program.SetDefault(true);
  EXPECT_EQ(program.GetInstrumentType(), 19);
  program.SetInstrumentType(24);
  EXPECT_EQ(piano.instrument.GetStoredBasicInstrument(), 24);
  std::unique_ptr<CMidiTrackEvent> copy(program.Clone());
  auto* cloned = static_cast<CMidiProgramChange*>(copy.get());
  EXPECT_FALSE(cloned->IsDefault());
  EXPECT_EQ(cloned->GetInstrumentType(), 24);
  cloned->SetInstrument(nullptr);
  program.SetInstrument(nullptr);
}

TEST(MidiNote, MessagesFileBytesAndNames) {
  CMidiNote note(1, 60, 100, 0, 120);
  note.SetOffVelocity(40, false);
  EXPECT_EQ(note.GetShortMessage(1), 0x643C90u);
  EXPECT_EQ(note.GetShortMessage(-1), 0x283C80u);
  EXPECT_EQ(WrittenBy(note), Bytes({0x90, 0x3C, 0x64}));
  CMidiFileHelper buffer(0, nullptr);
  ASSERT_TRUE(note.WriteEnd(&buffer, MIDI_TIME_PLAYED));
  EXPECT_EQ(Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize()), Bytes({0x80, 0x3C, 0x64}));
  // Played and display velocities are kept apart; the file takes the one
  // of its time type.
  note.SetDisplayVelocity(70, false);
  EXPECT_EQ(WrittenBy(note, MIDI_TIME_DISPLAY), Bytes({0x90, 0x3C, 70}));
  EXPECT_EQ(note.GetVelocity(MIDI_TIME_PLAYED), 100);

  struct Pitch {
    int pitch, transposition, written;
  };
  for (Pitch p : {Pitch{127, 5, 127}, Pitch{0, -3, 0}, Pitch{60, 2, 62}}) {
    Instrument instrument(0, 0, p.transposition);
    CMidiNote n(2, p.pitch, 90, 0, 10);
    n.SetInstrument(&instrument.instrument);
    EXPECT_EQ(WrittenBy(n)[1], p.written) << p.pitch;
    n.SetInstrument(nullptr);
  }
  EXPECT_EQ(CMidiNote::GetReadableNote(0), CString("C-0"));
  EXPECT_EQ(CMidiNote::GetReadableNote(127), CString("G-10"));
  EXPECT_EQ(CMidiNote::GetReadableNote(60), CString("C-5"));
  EXPECT_EQ(CMidiNote::GetReadableNote(63), CString("D#-5"));
  EXPECT_EQ(CMidiNote::GetReadableNoteShort(63), CString("D#"));
}

TEST(MidiNote, ANoteOnWithoutVelocityReadsAsANoteOff) {
  CMidiNote on(1, 0x90);
  ReadInto(on, {0x3C, 0x50});
  EXPECT_EQ(on.GetStatus(), 0x90);
  EXPECT_EQ(on.GetVelocity(MIDI_TIME_DISPLAY), 0x50);
  CMidiNote off(2, 0x90);
  ReadInto(off, {0x3C, 0x00});
  EXPECT_EQ(off.GetStatus(), 0x80);
  EXPECT_EQ(off.GetVelocity(MIDI_TIME_PLAYED), 64);
  EXPECT_EQ(off.GetVelocity(MIDI_TIME_DISPLAY), 64);
}

// Notes placed in the measures of a model's track.
struct NoteFixture : MidiFixture {
  NoteFixture() : MidiFixture(3) {}
  CMidiMeasure* Measure(int bar) { return part->GetTempoTrack()->GetMeasureAtPos(bar); }
  CMidiNote* Place(int bar, long time, long duration) {
    auto* note = new CMidiNote(midi.GenID(), 60, 90, time, duration);
    note->InsertSelfToMeasure(Measure(bar));
    return note;
  }
  static int Ends(CMidiMeasure* measure) {
    int count = 0;
    for (CMidiTrackEvent* event : measure->GetEvents()) count += dynamic_cast<CMidiDurationEndEvent*>(event) != nullptr;
    return count;
  }
};

TEST(MidiNote, ANoteInAMeasureHasItsEndEventAtItsEnd) {
  NoteFixture f;
  CMidiNote* note = f.Place(0, 10, 100);
  ASSERT_NE(note->GetEnd(), nullptr);
  EXPECT_EQ(note->GetEnd()->GetMeasure(), f.Measure(0));
  EXPECT_EQ(note->GetEnd()->GetTime(MIDI_TIME_PLAYED), 110);
  EXPECT_EQ(note->GetEnd()->GetShortMessage(1), note->GetShortMessage(-1));
  note->SetDuration(50);
  EXPECT_EQ(note->GetEnd()->GetTime(MIDI_TIME_PLAYED), 60);
  note->SetDisplayTime(20);
  EXPECT_EQ(note->GetEnd()->GetTime(MIDI_TIME_DISPLAY), 20 + 100);  // display duration stays 100
  // Leaving the measure takes the end event away.
  note->RemoveSelfFromMeasure(f.Measure(0), false);
  EXPECT_EQ(note->GetEnd(), nullptr);
  EXPECT_EQ(f.Measure(0)->GetNumEvents(), 0);
  delete note;
}

// A note a file's read makes enters its measure with its end event in one
// step: the measure must then hold what the note's times and the measure's
// insertion give, in the same order, with the same identifiers taken,
// whether the note is listed last (alone, or behind a chord's first note
// at its time, where its end is appended at once) or among later events;
// a note of a tie chain is refused and left as it was.
TEST(MidiNote, ANoteEnteringAsReadEndsAsTimesAndInsertionLeaveIt) {
  struct Listed {
    unsigned int id;
    int status;
    long time;
    bool operator==(const Listed& other) const {
      return id == other.id && status == other.status && time == other.time;
    }
  };
  enum Others { kAlone, kAround, kChord };
  auto run = [](bool asRead, long time, Others others) {
    NoteFixture f;
    if (others == kAround) {
      // An event at the note's time and one after it.
      for (long at : {time, time + 50}) {
        auto* bend = new CMidiPitchBend(f.midi.GenID());
        bend->SetTimes(at, at);
        f.Measure(0)->InsertEvent(bend);
      }
    } else if (others == kChord) {
      // An event before it, and a note at its time entered as read.
      auto* bend = new CMidiPitchBend(f.midi.GenID());
      bend->SetTimes(time / 2, time / 2);
      f.Measure(0)->InsertEvent(bend);
      auto* first = new CMidiNote(f.midi.GenID(), 0x90);
      EXPECT_TRUE(first->EnterMeasureAsRead(f.Measure(0), time));
    }
    auto* note = new CMidiNote(f.midi.GenID(), 0x90);
    if (asRead) {
      EXPECT_TRUE(note->EnterMeasureAsRead(f.Measure(0), time));
    } else {
      note->SetTimes(time, time);
      f.Measure(0)->InsertEvent(note);
    }
    CMidiDurationEndEvent* end = note->GetEnd();
    EXPECT_NE(end, nullptr);
    if (end != nullptr) {
      EXPECT_EQ(end->GetMainDurationEvent(), note);
      EXPECT_EQ(end->GetMeasure(), f.Measure(0));
    }
    std::vector<Listed> listed;
    for (CMidiTrackEvent* event : f.Measure(0)->GetEvents())
      listed.push_back({event->GetID(), event->GetStatus(), event->GetTime(MIDI_TIME_PLAYED)});
    listed.push_back({f.midi.GenID(), -1, 0});  // the next identifier
    // The end leaves with its note, as a removal one by one takes it.
    note->RemoveSelf();
    listed.push_back({0, -2, static_cast<long>(f.Measure(0)->GetNumEvents())});
    return listed;
  };
  for (long time : {0L, 120L})
    for (Others others : {kAlone, kAround, kChord}) {
      SCOPED_TRACE(testing::Message() << "time " << time << ", others " << others);
      EXPECT_EQ(run(true, time, others), run(false, time, others));
    }

  NoteFixture f;
  CMidiNote* first = f.Place(0, 0, 10);
  auto* tied = new CMidiNote(f.midi.GenID(), 0x90);
  tied->SetPrevTiedNote(first);
  EXPECT_FALSE(tied->EnterMeasureAsRead(f.Measure(1), 0));
  EXPECT_EQ(tied->GetMeasure(), nullptr);
  EXPECT_EQ(f.Measure(1)->GetNumEvents(), 0);
  tied->SetPrevTiedNote(nullptr);
  delete tied;
}

// A note entering at or before the time of its measure's last event goes
// where the measure's order puts it: behind the notes, ends, program
// changes, pedals, pitch bends and meta events of its time, but before an
// end of track at its time and before later events.
TEST(MidiNote, ANoteAtTheLastListedTimeGoesBehindTheNotesOfThatTimeOnly) {
  enum Tail {
    kNoteAtItsTime,
    kEndOfTrackAtItsTime,
    kProgramAtItsTime,
    kPedalAtItsTime,
    kBendAtItsTime,
    kTextAtItsTime,
    kNoteLater
  };
  struct Case {
    Tail tail;
    int place;  // of the entering note in the list, its end behind it
  };
  for (const Case& c : {Case{kNoteAtItsTime, 3}, Case{kEndOfTrackAtItsTime, 1}, Case{kProgramAtItsTime, 2},
                        Case{kPedalAtItsTime, 2}, Case{kBendAtItsTime, 2}, Case{kTextAtItsTime, 2},
                        Case{kNoteLater, 1}}) {
    SCOPED_TRACE(testing::Message() << "tail " << c.tail);
    NoteFixture f;
    CMidiMeasure* measure = f.Measure(0);
    auto* bend = new CMidiPitchBend(f.midi.GenID());
    bend->SetTimes(50, 50);
    measure->InsertEvent(bend);
    CMidiTrackEvent* tail = nullptr;
    if (c.tail == kNoteAtItsTime || c.tail == kNoteLater) {
      auto* note = new CMidiNote(f.midi.GenID(), 0x90);
      EXPECT_TRUE(note->EnterMeasureAsRead(measure, c.tail == kNoteLater ? 200 : 100));
    } else if (c.tail == kEndOfTrackAtItsTime) {
      tail = new CMidiMetaText(f.midi.GenID(), META_END_OF_TRACK);
    } else if (c.tail == kPedalAtItsTime) {
      auto* pedal = new CMidiControlEvent(f.midi.GenID());
      pedal->SetControllerNumber(64);
      pedal->SetValue(127);
      tail = pedal;
    } else if (c.tail == kBendAtItsTime) {
      tail = new CMidiPitchBend(f.midi.GenID());
    } else if (c.tail == kTextAtItsTime) {
      tail = new CMidiMetaText(f.midi.GenID(), 0x01);
    } else {
      tail = new CMidiProgramChange(f.midi.GenID());
    }
    if (tail != nullptr) {
      tail->SetTimes(100, 100);
      measure->InsertEvent(tail);
    }
    const int before = measure->GetNumEvents();
    auto* note = new CMidiNote(f.midi.GenID(), 0x90);
    EXPECT_TRUE(note->EnterMeasureAsRead(measure, 100));
    std::vector<CMidiTrackEvent*> listed(measure->GetEvents().begin(), measure->GetEvents().end());
    ASSERT_EQ(static_cast<int>(listed.size()), before + 2);
    ASSERT_LT(c.place + 1, static_cast<int>(listed.size()));
    EXPECT_EQ(listed[c.place], note);
    EXPECT_EQ(listed[c.place + 1], note->GetEnd());
    note->RemoveSelf();
    EXPECT_EQ(measure->GetNumEvents(), before);
  }
}

// A read bend or controller goes straight to the back where that is its
// place, else the general way; either way it stands where the order puts it:
// behind the events that do not come after it. A sustain pedal ranks by its
// value, before a note: it goes straight to the back only when it is later
// than the last event.
TEST(MidiPitchBend, ABendOrControllerReadAtTheBackStandsWhereTheOrderPutsIt) {
  enum Tail { kNone, kNoteAtItsTime, kNoteEarlier, kEndOfTrackAtItsTime, kPedalAtItsTime, kTextAtItsTime, kNoteLater };
  enum Kind { kBend, kVolume, kPedal };
  struct Case {
    Tail tail;
    bool direct;       // a bend or a volume controller listed by the direct entry
    bool pedalDirect;  // a sustain pedal listed so
  };
  for (const Kind kind : {kBend, kVolume, kPedal}) {
    for (const Case& c : {Case{kNone, true, true}, Case{kNoteAtItsTime, true, false}, Case{kNoteEarlier, true, true},
                          Case{kEndOfTrackAtItsTime, false, false}, Case{kPedalAtItsTime, true, false},
                          Case{kTextAtItsTime, false, false}, Case{kNoteLater, false, false}}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " tail " << c.tail);
      NoteFixture f;
      CMidiMeasure* measure = f.Measure(0);
      CMidiTrackEvent* tail = nullptr;
      if (c.tail == kNoteAtItsTime || c.tail == kNoteEarlier || c.tail == kNoteLater) {
        auto* note = new CMidiNote(f.midi.GenID(), 0x90);
        EXPECT_TRUE(
            note->EnterMeasureAsRead(measure, c.tail == kNoteLater ? 200 : c.tail == kNoteEarlier ? 50 : 100));
        tail = note->GetEnd();
      } else if (c.tail == kEndOfTrackAtItsTime) {
        tail = new CMidiMetaText(f.midi.GenID(), META_END_OF_TRACK);
      } else if (c.tail == kPedalAtItsTime) {
        auto* pedal = new CMidiControlEvent(f.midi.GenID());
        pedal->SetControllerNumber(64);
        pedal->SetValue(127);
        tail = pedal;
      } else if (c.tail == kTextAtItsTime) {
        tail = new CMidiMetaText(f.midi.GenID(), 0x01);
      }
      if (tail != nullptr && tail->GetMeasure() == nullptr) {
        tail->SetTimes(100, 100);
        measure->InsertEvent(tail);
      }
      CMidiTrackEvent* read = nullptr;
      if (kind == kBend) {
        read = new CMidiPitchBend(f.midi.GenID());
      } else {
        auto* control = new CMidiControlEvent(f.midi.GenID());
        control->SetControllerNumber(kind == kPedal ? 64 : 7);
        control->SetValue(kind == kPedal ? 0 : 100);
        read = control;
      }
      read->SetTimes(100, 100);
      const std::vector<CMidiTrackEvent*> before(measure->GetEvents().begin(), measure->GetEvents().end());
      const auto place = std::upper_bound(before.begin(), before.end(), read, MidiTrackEventComparerSameSystem);
      auto enterAtBack = [&] {
        return kind == kBend ? measure->ListReadBendAtBack(static_cast<CMidiPitchBend*>(read))
                             : measure->ListReadControlAtBack(static_cast<CMidiControlEvent*>(read));
      };
      const bool direct = enterAtBack();
      EXPECT_EQ(direct, kind == kPedal ? c.pedalDirect : c.direct);
      if (!direct) measure->InsertEvent(read);
      EXPECT_EQ(read->GetMeasure(), measure);
      const std::vector<CMidiTrackEvent*> listed(measure->GetEvents().begin(), measure->GetEvents().end());
      ASSERT_EQ(listed.size(), before.size() + 1);
      EXPECT_EQ(listed[static_cast<size_t>(place - before.begin())], read);
      // Taken in again, it is not listed twice.
      EXPECT_FALSE(enterAtBack());
      read->RemoveSelf();
      EXPECT_EQ(measure->GetNumEvents(), static_cast<int>(before.size()));
    }
  }
}

TEST(MidiNote, ATieChainHasOneEndEvent) {
  NoteFixture f;
  CMidiNote* first = f.Place(0, 0, 480);
  CMidiNote* second = f.Place(1, 0, 480);
  CMidiNote* third = f.Place(2, 0, 240);
  first->SetNextTiedNote(second);
  second->SetNextTiedNote(third);
  EXPECT_EQ(first->GetEnd(), nullptr);
  EXPECT_EQ(second->GetEnd(), nullptr);
  ASSERT_NE(third->GetEnd(), nullptr);
  EXPECT_EQ(NoteFixture::Ends(f.Measure(0)) + NoteFixture::Ends(f.Measure(1)), 0);
  EXPECT_EQ(NoteFixture::Ends(f.Measure(2)), 1);
  EXPECT_EQ(first->GetTiedEnd(), third->GetEnd());
  EXPECT_EQ(first->GetTotalDuration(MIDI_TIME_PLAYED), 1200);
  EXPECT_EQ(third->GetFirstTiedNote(), first);
  second->SetVelocity(33, true);
  for (CMidiNote* n : {first, second, third}) EXPECT_EQ(n->GetVelocity(MIDI_TIME_PLAYED), 33) << n->GetID();
  second->SetDisplayVelocity(44, false);
  EXPECT_EQ(first->GetVelocity(MIDI_TIME_DISPLAY), 90);

  // Untying the third note: the second gets an end again, the third keeps its own.
  second->SetNextTiedNote(nullptr);
  EXPECT_EQ(third->GetPrevTiedNote(), nullptr);
  ASSERT_NE(second->GetEnd(), nullptr);
  EXPECT_EQ(second->GetEnd()->GetMeasure(), f.Measure(1));
  EXPECT_NE(third->GetEnd(), nullptr);
  EXPECT_EQ(first->GetTotalDuration(MIDI_TIME_PLAYED), 960);
}

TEST(MidiNote, AZeroLengthNoteAtTheBarEndIsHidden) {
  NoteFixture f;
  long barEnd = f.Bar(0)->GetMeasureDuration();
  CMidiNote* atEnd = f.Place(0, barEnd, 0);
  CMidiNote* inside = f.Place(0, 10, 0);
  EXPECT_FALSE(atEnd->IsEventVisible(MIDI_TIME_PLAYED));
  EXPECT_FALSE(atEnd->IsEventVisible(MIDI_TIME_DISPLAY));
  EXPECT_TRUE(inside->IsEventVisible(MIDI_TIME_PLAYED));
  EXPECT_TRUE(inside->IsEventVisible(MIDI_TIME_DISPLAY));
}

TEST(MidiNote, EventsCountTheUsesOfTheirInstrument) {
  NoteFixture f;
  Instrument piano(0);
  CMidiInstrument& instrument = piano.instrument;
  CMidiNote* note = f.Place(0, 0, 10);
  auto* bend = new CMidiPitchBend(f.midi.GenID());
  bend->InsertSelfToMeasure(f.Measure(0));
  note->SetInstrument(&instrument);
  bend->SetInstrument(&instrument);
  EXPECT_EQ(instrument.GetUseCount(), 2);
  EXPECT_EQ(instrument.GetNoteUseCount(), 1);
  EXPECT_TRUE(instrument.IsAssignmentChanged());
  CMidiTrack* track = f.part->GetTempoTrack();
  EXPECT_EQ(track->GetInstrumentUsage(&instrument), 2);
  EXPECT_EQ(track->GetInstrumentNoteUsage(&instrument), 1);
  instrument.SetAssignmentChanged(false);
  note->RemoveSelf();
  bend->SetInstrument(nullptr);
  EXPECT_EQ(instrument.GetUseCount(), 0);
  EXPECT_EQ(instrument.GetNoteUseCount(), 0);
  EXPECT_TRUE(instrument.IsAssignmentChanged());
  EXPECT_EQ(track->GetInstrumentUsage(&instrument), 0);
}

// The short way of a read's fresh event is for events in no measure and
// without an instrument: one in a measure must count in its track, one with
// an instrument must give that one's use back.
TEST(MidiNote, AnEventNotFreshTakesTheReadsInstrumentAsAnyAssignment) {
  NoteFixture f;
  Instrument piano(0), strings(1);
  CMidiTrack* track = f.part->GetTempoTrack();
  CMidiNote* placed = f.Place(0, 0, 10);
  placed->TakeInstrumentAsRead(&piano.instrument);
  EXPECT_EQ(track->GetInstrumentUsage(&piano.instrument), 1);
  EXPECT_EQ(track->GetInstrumentNoteUsage(&piano.instrument), 1);
  CMidiPitchBend loose(f.midi.GenID());
  loose.SetInstrument(&strings.instrument);
  loose.TakeInstrumentAsRead(&piano.instrument);
  EXPECT_EQ(loose.GetInstrument(), &piano.instrument);
  EXPECT_EQ(strings.instrument.GetUseCount(), 0);
  EXPECT_EQ(piano.instrument.GetUseCount(), 2);
  EXPECT_EQ(piano.instrument.GetNoteUseCount(), 1);
  placed->RemoveSelf();
  loose.SetInstrument(nullptr);
}

// A track destroyed whole takes its events' uses from their instruments
// once, at its end: the instruments must be left as removing the events one
// by one leaves them, and the views must hear as often, while an instrument
// the part's other track plays keeps that track's uses. Each kind of
// channel event the going track lets go without its destructor plays one
// of the instruments.
TEST(MidiNote, ATrackThatGoesWholeGivesBackItsUsesAsItsEventsLeavingOneByOne) {
  struct After {
    int pianoUses, pianoNotes, stringsUses, stringsNotes;
    bool pianoChanged, stringsChanged;
    long usageHints;
  };
  auto run = [](bool oneByOne) {
    Instrument piano(0), strings(1);
    MidiFixture f;
    auto* going = new CMidiTrack(f.midi.GenID(), f.part, false);
    auto* staying = new CMidiTrack(f.midi.GenID(), f.part, false);
    f.part->AppendTrack(going);
    f.part->AppendTrack(staying);
    for (int bar = 0; bar < 3; ++bar) f.part->AppendNewSystem(true);
    std::vector<CMidiEvent*> events;
    auto note = [&](CMidiTrack* track, int bar, long time, CMidiInstrument& instrument) {
      auto* made = new CMidiNote(f.midi.GenID(), 60, 90, time, 100);
      EXPECT_TRUE(made->InsertSelfToMeasure(track->GetMeasureAtPos(bar)));
      made->SetInstrument(&instrument);
      if (track == going) events.push_back(made);
    };
    auto channel = [&](CMidiEvent* made, int bar, long time, CMidiInstrument& instrument) {
      made->SetTimes(time, time);
      EXPECT_TRUE(made->InsertSelfToMeasure(going->GetMeasureAtPos(bar)));
      made->SetInstrument(&instrument);
      events.push_back(made);
    };
    note(going, 0, 0, piano.instrument);
    note(going, 0, 240, piano.instrument);
    channel(new CMidiPitchBend(f.midi.GenID()), 0, 120, piano.instrument);
    channel(new CMidiProgramChange(f.midi.GenID()), 0, 130, piano.instrument);
    channel(new CMidiKeyPressure(f.midi.GenID()), 0, 140, piano.instrument);
    note(going, 1, 0, strings.instrument);
    channel(new CMidiPitchBend(f.midi.GenID()), 2, 60, strings.instrument);
    channel(new CMidiChannelPressure(f.midi.GenID()), 2, 70, strings.instrument);
    channel(new CMidiControlEvent(f.midi.GenID()), 2, 80, strings.instrument);
    note(staying, 0, 0, piano.instrument);
    EXPECT_EQ(piano.instrument.GetUseCount(), 6);
    EXPECT_EQ(strings.instrument.GetNoteUseCount(), 1);
    piano.instrument.SetAssignmentChanged(false);
    strings.instrument.SetAssignmentChanged(false);
    f.document.m_Heard.clear();
    if (oneByOne)
      for (CMidiEvent* event : events) event->RemoveSelf();
    f.part->RemoveTrack(going, true);
    long hints = 0;
    for (const TestMidiDocument::Heard& heard : f.document.m_Heard) hints += heard.kind == 19;
    After after{piano.instrument.GetUseCount(),        piano.instrument.GetNoteUseCount(),
                strings.instrument.GetUseCount(),      strings.instrument.GetNoteUseCount(),
                piano.instrument.IsAssignmentChanged(), strings.instrument.IsAssignmentChanged(),
                hints};
    EXPECT_EQ(staying->GetInstrumentUsage(&piano.instrument), 1);
    EXPECT_EQ(staying->GetInstrumentNoteUsage(&piano.instrument), 1);
    return after;
  };
  const After single = run(true), whole = run(false);
  EXPECT_EQ(single.pianoUses, 1);
  EXPECT_EQ(single.pianoNotes, 1);
  EXPECT_EQ(single.stringsUses, 0);
  EXPECT_EQ(single.stringsNotes, 0);
  EXPECT_FALSE(single.pianoChanged);
  EXPECT_TRUE(single.stringsChanged);
  EXPECT_EQ(single.usageHints, 2);
  EXPECT_EQ(whole.pianoUses, single.pianoUses);
  EXPECT_EQ(whole.pianoNotes, single.pianoNotes);
  EXPECT_EQ(whole.stringsUses, single.stringsUses);
  EXPECT_EQ(whole.stringsNotes, single.stringsNotes);
  EXPECT_EQ(whole.pianoChanged, single.pianoChanged);
  EXPECT_EQ(whole.stringsChanged, single.stringsChanged);
  EXPECT_EQ(whole.usageHints, single.usageHints);
}

// A track destroyed whole lets its plain events go without their
// destructors, beside events that keep theirs: a note with added-note links,
// an event a view drew. A plain note tied to one of those must clear the
// tie first (ASan sees the other's destructor read it otherwise), the view
// must hear of its event, the added notes' parts must be freed (LSan), and
// every block the events lay in must go back.
TEST(MidiNote, ATrackThatGoesWholeLetsItsPlainEventsGoBesideThoseThatKeepTheirDestructors) {
  CountingRect rect;
  MidiFixture f;
  auto* going = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(going);
  for (int bar = 0; bar < 2; ++bar) f.part->AppendNewSystem(true);
  const long blocks = CMidiEventStorage::LiveBlocks();
  CMidiNote *tied = nullptr, *linked = nullptr, *added = nullptr, *spanning = nullptr;
  CMidiPitchBend* drawn = nullptr;
  {
    CMidiEventStorage::CRun run(1);
    auto note = [&](int bar, long time, long duration) {
      auto* made = new CMidiNote(f.midi.GenID(), 60, 90, time, duration);
      EXPECT_TRUE(made->InsertSelfToMeasure(going->GetMeasureAtPos(bar)));
      return made;
    };
    tied = note(0, 0, 100);
    spanning = note(0, 240, 240);
    drawn = new CMidiPitchBend(f.midi.GenID());
    drawn->SetTimes(60, 60);
    EXPECT_TRUE(drawn->InsertSelfToMeasure(going->GetMeasureAtPos(0)));
    linked = note(1, 0, 100);
    added = note(1, 240, 100);
  }
  ASSERT_TRUE(CMidiEventStorage::InBlock(tied));
  ASSERT_GT(CMidiEventStorage::LiveBlocks(), blocks);
  tied->SetNextTiedNote(linked);
  linked->SetNextAddedNote(added);
  drawn->SetViewRect(&rect, &rect);
  ASSERT_EQ(linked->GetPrevTiedNote(), tied);
  // The end in the next bar, where a file's read leaves it.
  CMidiDurationEndEvent* end = spanning->GetEnd();
  ASSERT_NE(end, nullptr);
  ASSERT_TRUE(end->RemoveSelfFromMeasure(end->GetMeasure(), false));
  end->SetTimes(180, 180);
  ASSERT_TRUE(end->InsertSelfToMeasure(going->GetMeasureAtPos(1)));
  ASSERT_EQ(spanning->GetEnd(), end);

  f.part->RemoveTrack(going, true);

  EXPECT_EQ(rect.cleared, 1);
  EXPECT_EQ(CMidiEventStorage::LiveBlocks(), blocks);
}

// A going track's measure lets the plain events that nothing outside the
// model hears of go without taking each out of its list, and takes the run
// of them out in one step before any other event leaves: a meta event and
// a system-exclusive event leaving by themselves, a note taking out its
// end, which a view drew, a bend a score object names. Were the list not
// whole then, they would read the events let go before them, whose memory
// the storage has poisoned (ASan); the view and the score object must
// hear, and every block must go back.
TEST(MidiNote, AGoingMeasureTakesItsQuietEventsOutOfItsListBeforeAnyOtherEventLeaves) {
  CountingRect rect;
  CScoreSyncObject twin;
  MidiFixture f;
  auto* going = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(going);
  f.part->AppendNewSystem(true);
  const long blocks = CMidiEventStorage::LiveBlocks();
  CMidiNote* note = nullptr;
  CMidiPitchBend* linked = nullptr;
  {
    CMidiEventStorage::CRun run(1);
    CMidiMeasure* measure = going->GetFirstMeasure();
    auto place = [&](CMidiTrackEvent* event, long time) {
      event->SetTimes(time, time);
      EXPECT_TRUE(event->InsertSelfToMeasure(measure));
    };
    for (long time : {0, 10, 20}) place(new CMidiPitchBend(f.midi.GenID()), time);
    place(new CMidiMetaText(f.midi.GenID(), 1), 30);
    for (long time : {40, 50}) place(new CMidiProgramChange(f.midi.GenID()), time);
    note = new CMidiNote(f.midi.GenID(), 60, 90, 60, 100);
    EXPECT_TRUE(note->InsertSelfToMeasure(measure));
    place(new CMidiKeyPressure(f.midi.GenID()), 65);
    linked = new CMidiPitchBend(f.midi.GenID());
    place(linked, 70);
    place(new CMidiSysExEvent(f.midi.GenID()), 80);
    for (long time : {90, 100, 110, 200}) place(new CMidiChannelPressure(f.midi.GenID()), time);
    ASSERT_EQ(measure->GetEvents().size(), 15u);
  }
  ASSERT_TRUE(CMidiEventStorage::InBlock(linked));
  ASSERT_NE(note->GetEnd(), nullptr);
  ASSERT_EQ(note->GetEnd()->GetMeasure(), going->GetFirstMeasure());
  note->GetEnd()->SetViewRect(&rect, &rect);
  linked->SetCorrespondingScoreObject(&twin);

  f.part->RemoveTrack(going, true);

  EXPECT_EQ(rect.cleared, 1);
  EXPECT_EQ(twin.GetCorrespondingMidiObject(), nullptr);
  EXPECT_EQ(CMidiEventStorage::LiveBlocks(), blocks);
}

// A score object that renders controllers and only keeps the list of them.
class ListingControls : public IControlChange {
 public:
  int GetEventCount() override { return 1; }
  int GetControllerVoice(int) override { return 0; }
  int GetControllerNumber(int) override { return 7; }
  int GetValue(int) override { return 100; }
  void OpSetValue(CScoreOperator*, int, int) override {}
  unsigned long GetMidiTimePos(int) override { return 0; }
  void OpSetMidiTimePos(CScoreOperator*, CMidiSystem*, int, unsigned long) override {}
};

// A controller that a score object renders is counted into its measure of a
// read as one its destructor must see go: a model that goes as its read left
// it lets the measures of plain events go unread, and the score object would
// keep listing a controller gone that way (ASan sees its own destructor
// reach it). Either way the controller enters, the general one or the read's
// direct entry at the back.
TEST(MidiControlEvent, AControllerAScoreObjectRendersIsDestroyedWhenItsReadModelGoesWhole) {
  for (const bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct entry" : "general entry");
    ListingControls controls;
    const long droppedBefore = CMidiEventStorage::BlocksDroppedWhole();
    {
      MidiFixture f;
      auto* track = new CMidiTrack(f.midi.GenID(), f.part, false);
      f.part->AppendTrack(track);
      for (int bar = 0; bar < 2; ++bar) f.part->AppendNewSystem(true);
      {
        CMidiEventStorage::CRun run(1, f.midi.ReadBlocks());
        // A bar of plain events beside the controller's, which goes whole.
        auto* bend = new CMidiPitchBend(f.midi.GenID());
        bend->SetTimes(10, 10);
        ASSERT_TRUE(bend->InsertSelfToMeasure(track->GetMeasureAtPos(1)));
        auto* control = new CMidiControlEvent(f.midi.GenID());
        control->SetControllerNumber(7);
        control->SetValue(100);
        control->SetTimes(20, 20);
        control->SetCorrespondingScoreControl(&controls, 0);
        CMidiMeasure* measure = track->GetMeasureAtPos(0);
        if (direct)
          ASSERT_TRUE(measure->ListReadControlAtBack(control));
        else
          ASSERT_TRUE(control->CMidiTrackEvent::InsertSelfToMeasure(measure));
        ASSERT_EQ(controls.GetCorrespondingMidiControls().size(), 1u);
      }
      f.midi.SettleRead();
      f.midi.ClearMidi();
      EXPECT_TRUE(controls.GetCorrespondingMidiControls().empty());
    }
    // The model did go as its read left it.
    EXPECT_GT(CMidiEventStorage::BlocksDroppedWhole(), droppedBefore);
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
