// The Standard MIDI File reader: the file structure and its errors, running
// status, note pairing, controller folding, instruments per program, the
// placement of time signatures, the order of tracks at one tick, RMID files,
// the refused headers and the tracks cut short; and every file of the shared
// test data against two independent decoders.
#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <map>
#include <memory>

#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiEventStorage.h"
#include "midi/model/CMidiInstrumentNameText.h"
#include "midi/model/CMidiMetaData.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/MidiEventAccess.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSysExEvent.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/IMidiEventRect.h"
#include "midi/smf/tests/SmfTestSupport.h"
#include "score-base/midi-link/CScoreSyncObject.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "framework/foundation/CString.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The text of a string-table entry; an entry the table lacks fails the
// test, so that a comparison of two missing texts cannot pass.
CString Text(unsigned int id) {
  CString text;
  if (!text.LoadString(id) || text.IsEmpty()) ADD_FAILURE() << "no text " << id << " in the string table";
  return text;
}

const Bytes kEnd{0x00, 0xFF, 0x2F, 0x00};

// The events of a track of one status, in order.
template <class T = CMidiTrackEvent>
std::vector<T*> OfStatus(CMidiTrack* track, int status) {
  std::vector<T*> out;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure())
    for (CMidiTrackEvent* e : m->GetEvents())
      if (e->GetStatus() == status) out.push_back(static_cast<T*>(e));
  return out;
}

Bytes Track(Bytes body, bool withEnd = true) {
  if (withEnd) body.insert(body.end(), kEnd.begin(), kEnd.end());
  return body;
}

TEST(MidiFileReader, TheFileStructureAndItsErrors) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
    unsigned int error;  // 0: no error text
  };
  Bytes noHeader(20, 'x');
  Bytes shortHeader = Chunk("MThd", Bytes{0, 1, 0, 0, 0});
  Bytes longHeader = Chunk("MThd", Bytes{0, 1, 0, 1, 0, 96, 0xAA, 0xBB});
  Bytes oneTrack = Chunk("MTrk", Track({0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0}));
  longHeader.insert(longHeader.end(), oneTrack.begin(), oneTrack.end());
  Bytes notTrack = Smf(1, 96, {Track({})});
  notTrack[14 + 1] = 'X';  // "MXrk"
  std::vector<Case> cases{
      {"seven bytes", Bytes{'M', 'T', 'h', 'd', 0, 0, 0}, false, 24668},
      {"no header chunk", noHeader, false, 24674},
      {"header of five bytes", shortHeader, false, 24674},
      {"header of eight bytes", longHeader, true, 0},
      {"no tracks", Smf(1, 96, {}), true, 0},
      {"a chunk that is not a track", notTrack, false, 310},
      {"more tracks than the file can hold", Chunk("MThd", Bytes{0, 2, 0x6B, 0x00, 0, 96}), false, 310},
      {"a data byte without running status", Smf(0, 96, {Track({0x00, 0x3C, 0x40})}), false, 311},
      {"a system real-time status", Smf(0, 96, {Track({0x00, 0xF8})}), false, 311},
      {"division 0", Smf(0, 0, {Track({})}), false, 321},
      {"frames of time code", Smf(0, 0xE728, {Track({})}), false, 321},
      {"meter with no beats", Smf(0, 96, {Track({0x00, 0xFF, 0x58, 4, 0, 2, 24, 8})}), false, 318},
      {"denominator byte 8", Smf(0, 96, {Track({0x00, 0xFF, 0x58, 4, 4, 8, 24, 8})}), false, 317},
      {"sysex data past the end of the file", Smf(0, 96, {Bytes{0x00, 0xF0, 0x05, 0x7E}}), false, 312},
      {"meta data past the end of the file", Smf(0, 96, {Bytes{0x00, 0xFF, 0x01, 0x7F, 'a'}}), false, 312},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderFixture f;
    EXPECT_EQ(f.Read(c.bytes), c.ok);
    EXPECT_EQ(f.error, c.error == 0 ? CString() : Text(c.error));
    if (!c.ok) {
      EXPECT_EQ(f.midi.GetNumParts(), 0);
    }
  }
}

TEST(MidiFileReader, FormatsGiveTheirPartsAndTracks) {
  Bytes body = Track({0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0});
  {
    ReaderFixture f;
    f.midi.SetSplitDone(true);
    ASSERT_TRUE(f.Read(Smf(0, 96, {body})));
    ASSERT_EQ(f.midi.GetNumParts(), 1);
    EXPECT_EQ(f.midi.GetPart(0)->GetNumTracks(false), 1);
    EXPECT_FALSE(f.midi.IsSplitDone());
    EXPECT_EQ(f.midi.GetDivision(), 96);
    EXPECT_EQ(ModelNotes(f.midi).size(), 1u);
  }
  {
    ReaderFixture f;
    f.midi.SetSplitDone(true);
    ASSERT_TRUE(f.Read(Smf(1, 120, {body, body, body})));
    ASSERT_EQ(f.midi.GetNumParts(), 1);
    ASSERT_EQ(f.midi.GetPart(0)->GetNumTracks(false), 3);
    EXPECT_TRUE(f.Track(0, 0)->IsTempoTrack());
    EXPECT_FALSE(f.Track(0, 1)->IsTempoTrack());
    EXPECT_TRUE(f.midi.IsSplitDone());
  }
  {
    // Format 2: chunk k > 0 goes to a new part at k - 1, so chunk 0 ends last.
    ReaderFixture f;
    ASSERT_TRUE(f.Read(Smf(2, 96, {Track({0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0}),
                                   Track({0x00, 0x90, 61, 64, 0x10, 0x80, 61, 0}),
                                   Track({0x00, 0x90, 62, 64, 0x10, 0x80, 62, 0})})));
    ASSERT_EQ(f.midi.GetNumParts(), 3);
    std::vector<int> keys;
    for (int p = 0; p < 3; ++p) {
      std::vector<CMidiNote*> notes = OfStatus<CMidiNote>(f.Track(p, 0), 0x90);
      ASSERT_EQ(notes.size(), 1u);
      keys.push_back(notes[0]->GetPitch());
    }
    EXPECT_EQ(keys, (std::vector<int>{61, 62, 60}));
  }
}

TEST(MidiFileReader, RunningStatusAndNotePairing) {
  struct Case {
    const char* name;
    Bytes body;
    std::vector<NoteRow> notes;
  };
  std::vector<Case> cases{
      {"running status survives a meta event",
       {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3E, 0x40, 0x10, 0x3C, 0x00, 0x00, 0x3E, 0x00},
       {{0, 60, 0, 16, 64}, {0, 62, 0, 16, 64}}},
      {"a note-on of velocity 0 ends the note",
       {0x00, 0x90, 0x3C, 0x40, 0x0A, 0x90, 0x3C, 0x00},
       {{0, 60, 0, 10, 64}}},
      {"last in, first out",
       {0x00, 0x90, 60, 90, 0x0A, 0x90, 60, 80, 0x0A, 0x80, 60, 0, 0x0A, 0x80, 60, 0},
       {{0, 60, 0, 30, 90}, {0, 60, 10, 20, 80}}},
      {"a note-off with no note open is dropped", {0x00, 0x80, 60, 0, 0x0A, 0x91, 61, 70, 0x05, 0x81, 61, 0},
       {{1, 61, 10, 15, 70}}},
      {"a note open at the end of track ends there", {0x00, 0x92, 64, 100, 0x30, 0xFF, 0x2F, 0x00},
       {{2, 64, 0, 48, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderFixture f;
    Bytes body = c.body;
    if (body.size() < 4 || body[body.size() - 3] != 0xFF) body.insert(body.end(), kEnd.begin(), kEnd.end());
    ASSERT_TRUE(f.Read(Smf(0, 120, {body})));
    EXPECT_EQ(ModelNotes(f.midi), c.notes);
  }
  // Off velocities: a note-on of velocity 0 gives 64, the end of track the
  // note's own velocity.
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(0, 120, {Bytes{0x00, 0x90, 60, 100, 0x0A, 0x90, 60, 0, 0x00, 0x90, 62, 90, 0x0A, 0xFF, 0x2F, 0}})));
  std::vector<CMidiNote*> notes = OfStatus<CMidiNote>(f.Track(0, 0), 0x90);
  ASSERT_EQ(notes.size(), 2u);
  CMidiNote* first = notes[0];
  CMidiNote* second = notes[1];
  EXPECT_EQ(first->GetOffVelocity(MIDI_TIME_PLAYED), 64);
  EXPECT_EQ(second->GetOffVelocity(MIDI_TIME_PLAYED), 90);
  EXPECT_EQ(f.Track(0, 0)->GetEOT()->GetAbsTime(), 20);
}

TEST(MidiFileReader, DeltaTimesOfOneByteAndMorePlaceTheirEvents) {
  // Division 120: a bar of 4/4 is 480 ticks.
  struct Case {
    const char* name;
    Bytes body;
    std::vector<NoteRow> notes;
  };
  std::vector<Case> cases{
      {"127 ticks in one byte", {0x00, 0x90, 60, 64, 0x7F, 0x80, 60, 0}, {{0, 60, 0, 127, 64}}},
      {"128 ticks in two bytes", {0x00, 0x90, 60, 64, 0x81, 0x00, 0x80, 60, 0}, {{0, 60, 0, 128, 64}}},
      {"a quantity led by bytes 0x80 of no value",
       {0x00, 0x90, 60, 64, 0x80, 0x05, 0x80, 60, 0, 0x80, 0x80, 0x0A, 0x90, 62, 64, 0x00, 0x80, 62, 0},
       {{0, 60, 0, 5, 64}, {0, 62, 15, 15, 64}}},
      {"running status after a long delta time", {0x81, 0x00, 0x90, 60, 64, 0x82, 0x00, 60, 0}, {{0, 60, 128, 384, 64}}},
      {"a note in the bar after a meter that shortened the first",
       {0x00, 0xFF, 0x58, 0x04, 3, 2, 24, 8, 0x00, 0x90, 60, 64, 0x83, 0x10, 0x90, 62, 64, 0x0A, 0x80, 62, 0, 0x00, 0x80,
        60, 0},
       {{0, 60, 0, 410, 64}, {0, 62, 400, 410, 64}}},
      {"a note after a meter moved to the next bar",
       {0x00, 0x90, 60, 64, 0x82, 0x00, 0xFF, 0x58, 0x04, 3, 2, 24, 8, 0x81, 0x70, 0x90, 62, 64, 0x0A, 0x80, 62, 0, 0x00,
        0x80, 60, 0},
       {{0, 60, 0, 506, 64}, {0, 62, 496, 506, 64}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderFixture f;
    ASSERT_TRUE(f.Read(Smf(0, 120, {Track(c.body)})));
    EXPECT_TRUE(f.error.IsEmpty());
    EXPECT_EQ(ModelNotes(f.midi), c.notes);
  }
  // A delta time still open where its chunk ends: the data ran past the
  // chunk, whether the file ends there or another chunk follows.
  const Bytes cut{0x00, 0x90, 60, 64, 0x0A, 0x80, 60, 0, 0x81};
  for (const Bytes& file : {Smf(0, 120, {cut}), Smf(1, 120, {cut, Track({0x00, 0x91, 61, 64, 0x0A, 0x81, 61, 0})})}) {
    ReaderFixture f;
    EXPECT_FALSE(f.Read(file));
    EXPECT_EQ(f.error, Text(312));
    EXPECT_EQ(f.midi.GetNumParts(), 0);
  }
  // A one-byte delta time as the chunk's last byte ends the track there.
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(0, 120, {Bytes{0x00, 0x90, 60, 64, 0x0A, 0x80, 60, 0, 0x05}})));
  EXPECT_TRUE(f.error.IsEmpty());
  EXPECT_EQ(ModelNotes(f.midi), (std::vector<NoteRow>{{0, 60, 0, 10, 64}}));
}

TEST(MidiFileReader, ReleasesLeaveTheInstrumentCountingTheNotesItPlays) {
  // Three notes on channel 0, released by a note-on of velocity 0, a
  // note-off and a note-off of velocity 0; a release without its note on
  // channel 1. Only the notes count as uses of their instrument.
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(0, 120, {Track({0x00, 0x90, 60, 100, 0x0A, 0x90, 60, 0, 0x00, 0x90, 62, 90, 0x0A, 0x80, 62,
                                         70, 0x00, 0x90, 64, 80, 0x0A, 0x80, 64, 0, 0x00, 0x91, 65, 0})})));
  std::vector<CMidiNote*> notes = OfStatus<CMidiNote>(f.Track(0, 0), 0x90);
  ASSERT_EQ(notes.size(), 3u);
  CMidiInstrument* instrument = notes[0]->GetInstrument();
  ASSERT_NE(instrument, nullptr);
  EXPECT_EQ(instrument->GetNoteUseCount(), 3);
  EXPECT_EQ(instrument->GetUseCount(), 3);
  std::vector<int> offVelocities;
  for (CMidiNote* note : notes) offVelocities.push_back(note->GetOffVelocity(MIDI_TIME_PLAYED));
  EXPECT_EQ(offVelocities, (std::vector<int>{64, 70, 64}));
}

TEST(MidiFileReader, ANoteOffOfAnotherTrackSplitsTheNoteInItsOwnTrack) {
  // Track 1 starts a note of 600 ticks (bars of 480); track 2 ends it.
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(1, 120, {Track({}), Track({0x00, 0x90, 60, 64}, false),
                                  Track({0x84, 0x58, 0x80, 60, 0})})));
  CMidiTrack* own = f.Track(0, 1);
  CMidiTrack* other = f.Track(0, 2);
  std::vector<CMidiNote*> notes = OfStatus<CMidiNote>(own, 0x90);
  ASSERT_EQ(notes.size(), 2u);
  CMidiNote* note = notes[0];
  ASSERT_NE(note->GetNextTiedNote(), nullptr);
  EXPECT_EQ(note->GetNextTiedNote()->GetTrack(), own);
  EXPECT_EQ(note->GetTotalDuration(MIDI_TIME_PLAYED), 600);
  EXPECT_TRUE(OfStatus(other, 0x90).empty());
}

// A note released in the bar its track's reading stands in is resized there
// directly; one whose release lies past its bar, as it stands when the
// release comes, becomes tied pieces. Bars of 480 ticks (4/4, division
// 120); the second track's 3/4 at 480 shortens bar 1 to 360 ticks after the
// note began in it (the notes are in the file's second track, the meter in
// its third).
TEST(MidiFileReader, ANoteReleasedPastItsBarAsItStandsThenIsTiedWhereverTheTrackReadOn) {
  struct Case {
    const char* name;
    Bytes notes, other;
    // Each piece of the note's chain as bar:time+length, then where its end
    // event lies.
    std::string chain;
  };
  const std::vector<Case> cases{
      {"released in its bar", {0x64, 0x90, 60, 64, 0x81, 0x48, 0x80, 60, 0}, {}, "0:100+200 end 0:300"},
      {"released in the next bar, where its track read on",
       {0x83, 0x10, 0x90, 60, 64, 0x64, 0xB0, 7, 100, 0x64, 0x80, 60, 0}, {}, "0:400+80 1:0+120 end 1:120"},
      {"its bar shortened after it began",
       {0x83, 0x60, 0x90, 60, 64, 0x83, 0x10, 0x80, 60, 0},
       {0x83, 0x60, 0xFF, 0x58, 4, 3, 2, 24, 8},
       "1:0+360 2:0+40 end 2:40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderFixture f;
    ASSERT_TRUE(f.Read(Smf(1, 120, {Track({}), Track(c.notes), Track(c.other)})));
    CMidiPart* part = f.midi.GetPart(0);
    auto barOf = [part](const CMidiTrackEvent* e) {
      for (int b = 0; b < part->GetNumSystems(); ++b)
        if (e->GetMeasure()->GetSystem() == part->GetSystem(static_cast<unsigned int>(b))) return b;
      return -1;
    };
    std::vector<CMidiNote*> notes = OfStatus<CMidiNote>(f.Track(0, 1), 0x90);
    ASSERT_FALSE(notes.empty());
    std::string chain;
    const CMidiNote* piece = notes[0];
    for (; piece->GetNextTiedNote() != nullptr; piece = piece->GetNextTiedNote())
      chain += std::to_string(barOf(piece)) + ":" + std::to_string(piece->GetTime(MIDI_TIME_PLAYED)) + "+" +
               std::to_string(piece->GetDuration(MIDI_TIME_PLAYED)) + " ";
    chain += std::to_string(barOf(piece)) + ":" + std::to_string(piece->GetTime(MIDI_TIME_PLAYED)) + "+" +
             std::to_string(piece->GetDuration(MIDI_TIME_PLAYED));
    ASSERT_NE(piece->GetEnd(), nullptr);
    chain += " end " + std::to_string(barOf(piece->GetEnd())) + ":" +
             std::to_string(piece->GetEnd()->GetTime(MIDI_TIME_PLAYED));
    EXPECT_EQ(chain, c.chain);
  }
}

TEST(MidiFileReader, MetaAndSystemExclusiveEventsKeepTheirKinds) {
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(1, 120, {Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}),
                                  Track({0x00, 0xFF, 0x03, 0x04, 'B', 'a', 's', 's', 0x00, 0xFF, 0x7F, 0x02, 0x01, 0x02,
                                         0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0xFF, 0x20, 0x01, 0x03,
                                         0x00, 0xFF, 0x04, 0x03, 'S', 'a', 'x'})})));
  std::vector<CMidiTrackEvent*> tempi = OfStatus(f.Track(0, 0), 0xFF);
  ASSERT_EQ(tempi.size(), 2u);  // the tempo, then the end of track
  ASSERT_NE(dynamic_cast<CMidiTempo*>(tempi[0]), nullptr);
  EXPECT_EQ(dynamic_cast<CMidiTempo*>(tempi[0])->GetTempo(), 500000);
  std::vector<CMidiTrackEvent*> metas = OfStatus(f.Track(0, 1), 0xFF);
  std::vector<int> types;
  for (CMidiTrackEvent* e : metas) types.push_back(e->GetEventSubType());
  EXPECT_EQ(types, (std::vector<int>{0x03, 0x7F, 0x20, 0x04, 0x2F}));
  EXPECT_EQ(f.Track(0, 1)->GetName(), CString("Bass"));
  EXPECT_NE(dynamic_cast<CMidiMetaData*>(metas[1]), nullptr);
  EXPECT_EQ(OfStatus(f.Track(0, 1), 0xF0).size(), 1u);
  // The instrument name after a channel prefix names that channel's
  // instrument.
  auto* name = dynamic_cast<CMidiInstrumentNameText*>(metas[3]);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(name->GetInstrument(), nullptr);
  EXPECT_EQ(name->GetInstrument()->GetChannel(), 3);
}

TEST(MidiFileReader, APitchBendTakesItsLowByteFirstAndOneCutShortIsLeftOut) {
  // Bends at the range's ends, its centre and either byte alone, the later
  // ones in running status and on another channel.
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(0, 120, {Track({0x00, 0xE0, 0x00, 0x00, 0x01, 0xE0, 0x7F, 0x7F, 0x01, 0xE2, 0x00, 0x40,
                                         0x01, 0x01, 0x40, 0x01, 0x7F, 0x00, 0x01, 0x00, 0x01})})));
  std::vector<std::pair<long, int>> bends;
  for (CMidiPitchBend* b : OfStatus<CMidiPitchBend>(f.Track(0, 0), 0xE0)) {
    bends.emplace_back(b->GetAbsTime(), b->GetBend());
    ASSERT_NE(b->GetInstrument(), nullptr);
    EXPECT_EQ(b->GetInstrument()->GetChannel(), b->GetAbsTime() < 2 ? 0 : 2);
  }
  EXPECT_EQ(bends, (std::vector<std::pair<long, int>>{{0, -8192}, {1, 8191}, {2, 0}, {3, 1}, {4, -8065}, {5, -8064}}));

  // A file that ends after a bend's first data byte keeps what came before
  // the bend and says so; a track that ends there, another track after it,
  // fails the read.
  const Bytes notes{0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0};
  Bytes whole = Smf(0, 96, {Track({0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0, 0x00, 0xE0, 0x10, 0x40}, false)});
  ReaderFixture cut;
  EXPECT_TRUE(cut.Read(Bytes(whole.begin(), whole.end() - 1)));
  EXPECT_EQ(cut.error, Text(316));
  EXPECT_EQ(ModelNotes(cut.midi), (std::vector<NoteRow>{{0, 60, 0, 16, 64}}));
  EXPECT_TRUE(OfStatus(cut.Track(0, 0), 0xE0).empty());
  ReaderFixture inner;
  EXPECT_FALSE(inner.Read(Smf(1, 96, {Track({0x00, 0xE0, 0x10}, false), Track(notes)})));
  EXPECT_FALSE(inner.error.IsEmpty());
}

TEST(MidiFileReader, AnLsbControllerFoldsIntoItsMsbAtTheSameTick) {
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(0, 120, {Track({0x00, 0xB0, 7, 100, 0x00, 0xB0, 39, 5,    // same tick: folded
                                         0x10, 0xB0, 7, 90, 0x01, 0xB0, 39, 6})})));  // a tick apart: two
  std::vector<std::pair<int, int>> controls;
  for (CMidiControlEvent* c : OfStatus<CMidiControlEvent>(f.Track(0, 0), 0xB0))
    controls.emplace_back(c->GetControllerNumber(), c->GetValue());
  EXPECT_EQ(controls, (std::vector<std::pair<int, int>>{{7, 100 * 128 + 5}, {7, 90 * 128}, {39, 6}}));
}

TEST(MidiFileReader, OneInstrumentPerChannelAndProgram) {
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(0, 120, {Track({0x00, 0xC0, 5, 0x00, 0x90, 60, 64, 0x10, 0xC0, 5, 0x00, 0x80, 60, 0,
                                         0x10, 0xC0, 6, 0x00, 0x99, 36, 64, 0x10, 0x89, 36, 0})})));
  std::vector<CMidiProgramChange*> programs = OfStatus<CMidiProgramChange>(f.Track(0, 0), 0xC0);
  ASSERT_EQ(programs.size(), 3u);
  EXPECT_EQ(programs[0]->GetInstrument(), programs[1]->GetInstrument());
  EXPECT_NE(programs[2]->GetInstrument(), programs[0]->GetInstrument());
  EXPECT_EQ(programs[0]->GetInstrument()->GetBasicInstrument(), 5);
  EXPECT_EQ(programs[2]->GetInstrument()->GetBasicInstrument(), 6);
  EXPECT_TRUE(programs[0]->IsDefault());
  std::vector<CMidiNote*> notes = OfStatus<CMidiNote>(f.Track(0, 0), 0x90);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0]->GetInstrument(), programs[0]->GetInstrument());
  CMidiInstrument* drums = notes[1]->GetInstrument();
  EXPECT_EQ(drums->GetChannel(), 9);
  EXPECT_TRUE(drums->GetPercussion());
  EXPECT_TRUE(drums->GetLock());
}

TEST(MidiFileReader, ATimeSignatureActsFromTheBarItsFirstHalfLiesIn) {
  // 4/4 at division 120: bars of 480 ticks; 3/4 arrives at tick t.
  struct Case {
    long tick;
    int bar;  // the bar that takes 3/4
  };
  for (const Case& c : {Case{200, 0}, Case{240, 0}, Case{300, 1}}) {
    SCOPED_TRACE(c.tick);
    Bytes body;
    AppendBE(body, 0x80 | (c.tick >> 7), 1);
    AppendBE(body, c.tick & 0x7F, 1);
    Bytes rest{0xFF, 0x58, 4, 3, 2, 24, 8, 0x83, 0x60, 0x90, 60, 64, 0x00, 0x80, 60, 0};
    body.insert(body.end(), rest.begin(), rest.end());
    ReaderFixture f;
    ASSERT_TRUE(f.Read(Smf(0, 120, {Track(body)})));
    CMidiPart* part = f.midi.GetPart(0);
    ASSERT_GE(part->GetNumSystems(), 2);
    CMidiSystem* bar = part->GetSystem(static_cast<unsigned int>(c.bar));
    EXPECT_EQ(bar->GetNumerator(), 3);
    ASSERT_NE(bar->GetSignatureEvent(), nullptr);
    EXPECT_EQ(bar->GetSignatureEvent()->GetTime(MIDI_TIME_PLAYED), 0);
    if (c.bar == 1) {
      EXPECT_EQ(part->GetSystem(0)->GetNumerator(), 4);
    }
  }
}

TEST(MidiFileReader, AMeterReadAfterAnotherTracksEventInItsBarMovesThatTracksLaterEvents) {
  // Division 120, 4/4: bars of 480 ticks. The first track reads its
  // controllers at 0 and 480 (bar 1) before the second track's 3/4 at 480
  // shortens bar 1 to 360 ticks: its controller at 900 then lies in bar 2,
  // 60 ticks after its start at 840.
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(1, 120,
                         {Track({0x00, 0xB0, 7, 100, 0x83, 0x60, 0xB0, 7, 90, 0x83, 0x24, 0xB0, 7, 80}),
                          Track({0x83, 0x60, 0xFF, 0x58, 4, 3, 2, 24, 8})})));
  CMidiPart* part = f.midi.GetPart(0);
  ASSERT_GE(part->GetNumSystems(), 3);
  EXPECT_EQ(part->GetSystem(1)->GetNumerator(), 3);
  EXPECT_EQ(part->GetSystem(2)->GetStartTime(), 840);
  std::vector<CMidiTrackEvent*> controllers = OfStatus(f.Track(0, 0), 0xB0);
  ASSERT_EQ(controllers.size(), 3u);
  EXPECT_EQ(controllers[1]->GetMeasure()->GetSystem(), part->GetSystem(1));
  EXPECT_EQ(controllers[2]->GetMeasure()->GetSystem(), part->GetSystem(2));
  EXPECT_EQ(controllers[2]->GetTime(MIDI_TIME_PLAYED), 60);
  EXPECT_EQ(controllers[2]->GetAbsTime(), 900);
}

TEST(MidiFileReader, TracksAtOneTickAreReadInFileOrder) {
  // Both tracks hold a program change for channel 0 at tick 0: the first
  // track's is read first, so the second one's instrument is the later.
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(1, 120, {Track({0x00, 0xC0, 1, 0x00, 0xC0, 2}), Track({0x00, 0xC0, 3})})));
  std::vector<CMidiTrackEvent*> first = OfStatus(f.Track(0, 0), 0xC0), second = OfStatus(f.Track(0, 1), 0xC0);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_LT(first[0]->GetID(), first[1]->GetID());
  EXPECT_LT(first[1]->GetID(), second[0]->GetID());
}

TEST(MidiFileReader, TracksThatComeBackToATickGoBeforeTheTracksWaitingThere) {
  // Four tracks of controllers, each its own channel; the identifiers give
  // the order of the read. The first three each read one event and come
  // back at tick 10, the third last: it goes on reading there, since no
  // track waits at an earlier time. Then the second and the first go, the
  // later to come back first, and only then the fourth, which waited at
  // tick 10 from the start.
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(1, 96,
                         {Track({0x00, 0xB0, 10, 1, 0x0A, 0xB0, 10, 2}), Track({0x05, 0xB1, 10, 1, 0x05, 0xB1, 10, 2}),
                          Track({0x07, 0xB2, 10, 1, 0x03, 0xB2, 10, 2}), Track({0x0A, 0xB3, 10, 1})})));
  std::vector<std::pair<unsigned int, std::string>> read;
  for (int t = 0; t < 4; ++t)
    for (CMidiTrackEvent* e : OfStatus(f.Track(0, t), 0xB0))
      read.emplace_back(e->GetID(), std::string(1, static_cast<char>('a' + t)) + std::to_string(e->GetAbsTime()));
  std::sort(read.begin(), read.end());
  std::string order;
  for (const auto& [id, name] : read) order += name + " ";
  EXPECT_EQ(order, "a0 b5 c7 c10 b10 a10 d10 ");
}

TEST(MidiFileReader, ManyTracksOfDistinctTimesAreReadInTimeOrder) {
  // Eight tracks of controllers, each its own channel, in rounds of eight
  // ticks: in round j track i stands at tick 8j + (3i + 5j) mod 8, so that
  // no two events share a tick and the track that goes next changes from
  // round to round, deep in the waiting tracks as near the front. Within a
  // track the status byte comes every fourth event, running status between.
  const int tracks = 8, rounds = 12;
  std::vector<Bytes> bodies;
  for (int i = 0; i < tracks; ++i) {
    Bytes body;
    long last = 0;
    for (int j = 0; j < rounds; ++j) {
      const long time = 8L * j + (3 * i + 5 * j) % 8;
      body.push_back(static_cast<unsigned char>(time - last));
      if (j % 4 == 0) body.push_back(static_cast<unsigned char>(0xB0 + i));
      body.insert(body.end(), {91, static_cast<unsigned char>(j)});
      last = time;
    }
    bodies.push_back(Track(body));
  }
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(1, 96, bodies)));
  // The read hands out identifiers in its own order: by identifier, the
  // events must stand in time order.
  std::vector<std::pair<unsigned int, long>> read;
  for (int t = 0; t < tracks; ++t) {
    std::vector<CMidiControlEvent*> events = OfStatus<CMidiControlEvent>(f.Track(0, t), 0xB0);
    ASSERT_EQ(events.size(), static_cast<size_t>(rounds)) << "track " << t;
    for (int j = 0; j < rounds; ++j) {
      EXPECT_EQ(events[static_cast<size_t>(j)]->GetValue(), j) << "track " << t;
      read.emplace_back(events[static_cast<size_t>(j)]->GetID(), events[static_cast<size_t>(j)]->GetAbsTime());
    }
  }
  std::sort(read.begin(), read.end());
  for (size_t k = 1; k < read.size(); ++k)
    EXPECT_LT(read[k - 1].second, read[k].second) << "the read's event " << k << " at tick " << read[k].second;
}

TEST(MidiFileReader, TheObjectsOfAReadTakeTheIdentifiersInTurnAndLeaveNoneUnused) {
  // Two tracks of notes over some fifty bars, more objects than two runs of
  // identifiers hold, a program change halfway that makes a new instrument
  // during the read, and last in each track a controller (the second
  // track's the file's last object).
  Bytes first{0x00, 0xC0, 1}, second{0x00, 0xC1, 5};
  for (int k = 0; k < 200; ++k) {
    if (k == 100) first.insert(first.end(), {0x00, 0xC0, 2});
    const unsigned char pitch = static_cast<unsigned char>(40 + k % 40);
    first.insert(first.end(), {0x00, 0x90, pitch, 64, 24, 0x80, pitch, 0});
    if (k % 2 == 0) second.insert(second.end(), {0x00, 0x91, pitch, 64, 48, 0x81, pitch, 0});
  }
  first.insert(first.end(), {0x10, 0xB0, 7, 100});
  second.insert(second.end(), {0x20, 0xB1, 7, 100});
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(1, 96, {Track(first), Track(second)})));
  std::vector<unsigned int> ids;
  for (int p = 0; p < f.midi.GetNumParts(); ++p) {
    CMidiPart* part = f.midi.GetPart(p);
    ids.push_back(part->GetID());
    for (int s = 0; s < part->GetNumSystems(); ++s) ids.push_back(part->GetSystem(static_cast<unsigned int>(s))->GetID());
    for (int t = 0; t < part->GetNumTracks(false); ++t) {
      CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(t));
      ids.push_back(track->GetID());
      for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
        ids.push_back(m->GetID());
        for (CMidiTrackEvent* e : m->GetEvents()) ids.push_back(e->GetID());
      }
    }
  }
  for (CMidiInstrument* instrument : f.list.GetInstruments()) ids.push_back(instrument->GetID());
  ASSERT_GT(ids.size(), 2u * 256u);
  // No identifier twice, and the generator's last is the last object's: a
  // read leaves no identifier taken and unused behind it.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(f.document.m_Generator.GetLastID(), ids.back());
  // The instrument made halfway takes the identifier after the program
  // change that made it.
  std::vector<CMidiEvent*> programs = OfStatus<CMidiEvent>(f.Track(0, 0), 0xC0);
  ASSERT_EQ(programs.size(), 2u);
  CMidiInstrument* later = programs[1]->GetInstrument();
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->GetID(), programs[1]->GetID() + 1);
}

TEST(MidiFileReader, AReadsEventsLieByTrackAndGoWithTheModelHoweverTheyLeave) {
  const long baseline = CMidiEventStorage::LiveBlocks();
  {
    // Two tracks whose notes sound together, so that the read takes them
    // in turns, event by event.
    Bytes first, second;
    for (int k = 0; k < 300; ++k) {
      const unsigned char pitch = static_cast<unsigned char>(40 + k % 40);
      first.insert(first.end(), {0x00, 0x90, pitch, 64, 0x00, 0xB0, 11, 60, 24, 0x80, pitch, 0});
      second.insert(second.end(), {0x00, 0x91, pitch, 64, 0x00, 0xB1, 11, 60, 24, 0x81, pitch, 0});
    }
    ReaderFixture f;
    ASSERT_TRUE(f.Read(Smf(1, 96, {Track(first), Track(second)})));
    // In memory, each track's events lie among its own, not the other's:
    // walking them by address changes tracks about once a block, not at
    // nearly every event.
    std::vector<std::pair<const void*, int>> placed;
    for (int t = 0; t < 2; ++t)
      for (int status : {0x90, 0xB0})
        for (CMidiTrackEvent* e : OfStatus(f.Track(0, t), status)) {
          EXPECT_TRUE(CMidiEventStorage::InBlock(e));
          placed.emplace_back(e, t);
        }
    ASSERT_EQ(placed.size(), 4u * 300u);
    std::sort(placed.begin(), placed.end());
    int changes = 0;
    for (size_t k = 1; k < placed.size(); ++k) changes += placed[k].second != placed[k - 1].second ? 1 : 0;
    EXPECT_LT(changes, 20);
    EXPECT_GT(CMidiEventStorage::LiveBlocks(), baseline);

    // A note removed and its removal undone and done again; a note added
    // after the read takes its memory from the allocator.
    {
      CUndoManager undo;
      CScoreOperator op(&f.document, &undo, &f.document.m_Generator);
      CMidiNote* note = OfStatus<CMidiNote>(f.Track(0, 1), 0x90)[10];
      CMidiMeasure* measure = note->GetMeasure();
      const unsigned int id = note->GetID();
      const size_t count = measure->GetEvents().size();
      op.BeginOperation(44182);
      EXPECT_TRUE(note->OpRemove(&op));
      op.FinishOperation();
      EXPECT_LT(measure->GetEvents().size(), count);
      // The undone removal makes the note again, as it was.
      ASSERT_TRUE(undo.Undo());
      EXPECT_EQ(measure->GetEvents().size(), count);
      auto back = std::find_if(measure->GetEvents().begin(), measure->GetEvents().end(),
                               [id](CMidiTrackEvent* e) { return e->GetID() == id; });
      ASSERT_NE(back, measure->GetEvents().end());
      EXPECT_EQ(static_cast<CMidiNote*>(*back)->GetPitch(), 50);
      ASSERT_TRUE(undo.Redo());
      CMidiNote* added = CMidiNote::OpInsert(&op, measure, nullptr, 12, 0, 64, 80);
      ASSERT_NE(added, nullptr);
      EXPECT_FALSE(CMidiEventStorage::InBlock(added));
    }
  }
  // With the model and the removed note's undo step gone, so are the blocks.
  EXPECT_EQ(CMidiEventStorage::LiveBlocks(), baseline);
  // A read that fails after making events leaves no block behind.
  ReaderFixture f;
  EXPECT_FALSE(f.Read(Smf(1, 96, {Track({0x00, 0x90, 60, 64, 0x10, 0x80, 60}, false)})));
  EXPECT_EQ(CMidiEventStorage::LiveBlocks(), baseline);
}

// A track's bytes from its events at their ticks, in time order.
Bytes Timed(const std::vector<std::pair<long, Bytes>>& events) {
  Bytes body;
  long now = 0;
  for (const auto& [tick, message] : events) {
    unsigned long delta = static_cast<unsigned long>(tick - now);
    Bytes quantity{static_cast<unsigned char>(delta & 0x7F)};
    for (delta >>= 7; delta != 0; delta >>= 7) quantity.insert(quantity.begin(), 0x80 | (delta & 0x7F));
    body.insert(body.end(), quantity.begin(), quantity.end());
    body.insert(body.end(), message.begin(), message.end());
    now = tick;
  }
  return Track(body);
}

// Eight bars of 4/4 (division 96) on two tracks of a channel each: notes,
// some held over bar lines, pitch bends, controllers, a program change,
// channel and key pressures; a text in bar 1 and a system-exclusive message
// in bar 4 of the first, so that the model's going visits those bars'
// events one by one and lets the others go with their blocks, among them a
// bar of the second track that plays both channels.
Bytes BarsOfEveryPlainKind() {
  std::vector<std::pair<long, Bytes>> first{{0, {0xC0, 5}}, {0, {0xB0, 7, 100}}, {0, {0xFF, 0x01, 1, 'x'}}};
  std::vector<std::pair<long, Bytes>> second{{0, {0xC1, 9}}};
  for (long bar = 0; bar < 8; ++bar) {
    const long start = bar * 384;
    for (long beat = 0; beat < 4; ++beat) {
      const long on = start + beat * 96;
      const unsigned char key = static_cast<unsigned char>(48 + (bar * 5 + beat) % 24);
      // The last beat's notes sound into the next bar.
      first.push_back({on, {0x90, key, 80}});
      first.push_back({on + 10, {0xE0, 0, static_cast<unsigned char>(64 + beat)}});
      first.push_back({on + 30, {0xD0, 40}});
      first.push_back({on + (beat == 3 ? 150 : 90), {0x80, key, 0}});
      const unsigned char other = static_cast<unsigned char>(key + 4);
      second.push_back({on, {0x91, other, 70}});
      second.push_back({on + 20, {0xB1, 11, static_cast<unsigned char>(60 + beat)}});
      second.push_back({on + 40, {0xA1, other, 30}});
      second.push_back({on + (beat == 3 ? 120 : 90), {0x81, other, 0}});
    }
    if (bar == 3) first.push_back({start + 50, {0xF0, 3, 0x7E, 0x7F, 0xF7}});
    if (bar == 5) second.push_back({start + 60, {0xE0, 0, 70}});
  }
  auto timed = [](std::vector<std::pair<long, Bytes>> events) {
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return Timed(events);
  };
  const Bytes meter = Timed({{0, {0xFF, 0x58, 4, 4, 2, 24, 8}}, {0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}}});
  return Smf(1, 96, {meter, timed(first), timed(second)});
}

// Every instrument the model's events play, and whether none is in use.
std::vector<CMidiInstrument*> Played(ReaderFixture& f) {
  std::vector<CMidiInstrument*> played;
  for (int t = 0; t < f.midi.GetPart(0)->GetNumTracks(false); ++t)
    for (int status : {0x90, 0xB0, 0xC0, 0xD0, 0xA0, 0xE0})
      for (CMidiTrackEvent* e : OfStatus(f.Track(0, t), status))
        if (CMidiInstrument* instrument = GetEventInstrument(e);
            instrument != nullptr && std::find(played.begin(), played.end(), instrument) == played.end())
          played.push_back(instrument);
  return played;
}
bool NoneInUse(const CInstrumentList& list) {
  for (CMidiInstrument* instrument : list.GetInstruments())
    if (instrument->GetUseCount() != 0 || instrument->GetNoteUseCount() != 0) return false;
  return true;
}

TEST(MidiFileReader, EachInstrumentCountsTheEventsAndNotesOfTheModelThatPlayIt) {
  // The read's fresh events, the pieces of notes held over a bar line among
  // them, take their instrument the short way, and the program changes move
  // their events on to another: each count must still be what the model's
  // events add up to, in each track and in all, and an instrument taken into
  // use says its assignment changed.
  ReaderFixture f;
  ASSERT_TRUE(f.Read(BarsOfEveryPlainKind()));
  struct Uses {
    int all = 0, notes = 0;
  };
  std::map<CMidiInstrument*, Uses> total;
  int pieces = 0;
  for (int t = 0; t < f.midi.GetPart(0)->GetNumTracks(false); ++t) {
    CMidiTrack* track = f.Track(0, t);
    std::map<CMidiInstrument*, int> uses, notes;
    for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure())
      for (CMidiTrackEvent* e : m->GetEvents()) {
        if (e->GetChannelEvent() != e) continue;  // a note's end is not a use
        CMidiInstrument* instrument = GetEventInstrument(e);
        ASSERT_NE(instrument, nullptr) << "track " << t << " at " << e->GetAbsTime();
        ++uses[instrument];
        ++total[instrument].all;
        if (e->GetStatus() != 0x90) continue;
        ++notes[instrument];
        ++total[instrument].notes;
        if (static_cast<CMidiNote*>(e)->GetPrevTiedNote() != nullptr) ++pieces;
      }
    EXPECT_EQ(track->GetInstrumentUsageTable(), uses) << "track " << t;
    EXPECT_EQ(track->GetInstrumentNoteUsageTable(), notes) << "track " << t;
  }
  EXPECT_GT(pieces, 0);
  ASSERT_EQ(total.size(), 2u);
  for (CMidiInstrument* instrument : f.list.GetInstruments()) {
    const Uses uses = total[instrument];
    EXPECT_EQ(instrument->GetUseCount(), uses.all) << instrument->GetChannel();
    EXPECT_EQ(instrument->GetNoteUseCount(), uses.notes) << instrument->GetChannel();
    if (uses.all > 0) EXPECT_TRUE(instrument->IsAssignmentChanged()) << instrument->GetChannel();
  }
}

TEST(MidiFileReader, AModelAsItsReadLeftItGoesWithItsBlocksAndGivesBackEveryUse) {
  const long baseline = CMidiEventStorage::LiveBlocks();
  const long droppedBefore = CMidiEventStorage::BlocksDroppedWhole();
  ReaderFixture f;
  ASSERT_TRUE(f.Read(BarsOfEveryPlainKind()));
  // Two channels' instruments play the bars, notes and the other kinds.
  const std::vector<CMidiInstrument*> played = Played(f);
  ASSERT_EQ(played.size(), 2u);
  for (CMidiInstrument* instrument : played) {
    EXPECT_GT(instrument->GetUseCount(), 64);
    EXPECT_GE(instrument->GetNoteUseCount(), 32);
  }
  ASSERT_GT(CMidiEventStorage::LiveBlocks(), baseline);
  f.midi.ClearMidi();
  EXPECT_GT(CMidiEventStorage::BlocksDroppedWhole(), droppedBefore);
  EXPECT_EQ(CMidiEventStorage::LiveBlocks(), baseline);
  EXPECT_TRUE(NoneInUse(f.list));
}

struct CountingRect : IMidiEventRect {
  void ClearEvent() override { ++cleared; }
  int cleared = 0;
};

TEST(MidiFileReader, AModelChangedAfterItsReadGoesEventByEventAndLeavesNothingBehind) {
  // Each change leaves something outside the model that its going must
  // reach, or makes a count its measure kept at the read wrong.
  struct Case {
    const char* name;
    std::function<void(ReaderFixture&, CMidiNote*, CMidiPitchBend*)> change;
    std::function<void()> check;
  };
  CScoreSyncObject twin;
  CountingRect rect;
  std::unique_ptr<CMidiNote> held;
  const std::vector<Case> cases{
      {"a score object linked to a pitch bend",
       [&](ReaderFixture&, CMidiNote*, CMidiPitchBend* bend) { bend->SetCorrespondingScoreObject(&twin); },
       [&] { EXPECT_EQ(twin.GetCorrespondingMidiObject(), nullptr); }},
      {"a score object naming a note",
       [&](ReaderFixture&, CMidiNote* note, CMidiPitchBend*) { twin.SetCorrespondingMidiObject(note); },
       [&] { EXPECT_EQ(twin.GetCorrespondingMidiObject(), nullptr); }},
      {"a view's rectangle on a note",
       [&](ReaderFixture&, CMidiNote* note, CMidiPitchBend*) { note->SetViewRect(&rect, &rect); },
       [&] { EXPECT_EQ(rect.cleared, 1); }},
      {"a note taken out and held, as an undo step holds it",
       [&](ReaderFixture&, CMidiNote* note, CMidiPitchBend*) {
         ASSERT_TRUE(note->GetMeasure()->RemoveEvent(note, false));
         held.reset(note);
       },
       [&] {
         ASSERT_NE(held, nullptr);
         EXPECT_EQ(held->GetMeasure(), nullptr);
         EXPECT_GE(held->GetPitch(), 48);
         held.reset();
       }},
      {"a note given the other channel's instrument",
       [&](ReaderFixture& f, CMidiNote* note, CMidiPitchBend*) {
         CMidiInstrument* other = nullptr;
         for (CMidiInstrument* instrument : Played(f))
           if (instrument != note->GetInstrument()) other = instrument;
         ASSERT_NE(other, nullptr);
         note->SetInstrument(other);
       },
       [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long baseline = CMidiEventStorage::LiveBlocks();
    rect.cleared = 0;
    ReaderFixture f;
    ASSERT_TRUE(f.Read(BarsOfEveryPlainKind()));
    // A note and a bend of bar 6, whose events would go with the blocks.
    CMidiTrack* track = f.Track(0, 1);
    CMidiMeasure* bar = track->GetFirstMeasure();
    for (int k = 0; k < 5 && bar != nullptr; ++k) bar = bar->GetNextMeasure();
    ASSERT_NE(bar, nullptr);
    CMidiNote* note = nullptr;
    CMidiPitchBend* bend = nullptr;
    for (CMidiTrackEvent* e : bar->GetEvents()) {
      if (note == nullptr && e->GetStatus() == 0x90) note = static_cast<CMidiNote*>(e);
      if (bend == nullptr && e->GetStatus() == 0xE0) bend = static_cast<CMidiPitchBend*>(e);
    }
    ASSERT_NE(note, nullptr);
    ASSERT_NE(bend, nullptr);
    c.change(f, note, bend);
    f.midi.ClearMidi();
    c.check();
    EXPECT_TRUE(NoneInUse(f.list));
    EXPECT_EQ(CMidiEventStorage::LiveBlocks(), baseline);
  }
}

TEST(MidiFileReader, RmidFilesWithChunksBeforeTheirData) {
  Bytes smf = Smf(0, 96, {Track({0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0})});
  Bytes riff{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D'};
  // A "LIST" chunk of odd length: the walk does not round it up.
  Bytes list{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c'};
  riff.insert(riff.end(), list.begin(), list.end());
  Bytes data{'d', 'a', 't', 'a', static_cast<unsigned char>(smf.size()), 0, 0, 0};
  riff.insert(riff.end(), data.begin(), data.end());
  riff.insert(riff.end(), smf.begin(), smf.end());
  ReaderFixture f;
  ASSERT_TRUE(f.Read(riff)) << f.error.GetString() << " at " << f.offset;
  EXPECT_EQ(ModelNotes(f.midi), (std::vector<NoteRow>{{0, 60, 0, 16, 64}}));

  Bytes noData(riff.begin(), riff.begin() + 23);
  noData.resize(40, 0);
  ReaderFixture g;
  EXPECT_FALSE(g.Read(noData));
  Bytes wrongForm = riff;
  wrongForm[8] = 'W';
  ReaderFixture h;
  EXPECT_FALSE(h.Read(wrongForm));
  EXPECT_EQ(h.error, CString());
}

TEST(MidiFileReader, ATrackCutShortKeepsWhatWasReadAndSaysSo) {
  // The file ends in the middle of the second note.
  Bytes whole = Smf(0, 96, {Track({0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0, 0x00, 0x90, 62, 64, 0x10, 0x80, 62, 0})});
  Bytes cut(whole.begin(), whole.end() - 7);
  ReaderFixture f;
  EXPECT_TRUE(f.Read(cut));
  EXPECT_EQ(f.error, Text(316));
  EXPECT_EQ(ModelNotes(f.midi), (std::vector<NoteRow>{{0, 60, 0, 16, 64}, {0, 62, 16, 16, 64}}));

  // A delta time that passes 2^31 - 1 ends that track; the others are read.
  ReaderFixture g;
  // Nine delta times of 2^28 - 1 between note-offs that close nothing (and
  // so are placed nowhere) pass it; the last note-on is never read.
  Bytes far;
  for (int i = 0; i < 9; ++i) {
    Bytes step{0xFF, 0xFF, 0xFF, 0x7F, 0x80, 61, 0};
    far.insert(far.end(), step.begin(), step.end());
  }
  Bytes tail{0x00, 0x90, 61, 64};
  far.insert(far.end(), tail.begin(), tail.end());
  far.insert(far.begin(), {0x00, 0x80, 61, 0});
  EXPECT_TRUE(g.Read(Smf(1, 96, {Track({0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0}), Track(far)})));
  EXPECT_EQ(g.error, Text(316));
  EXPECT_EQ(ModelNotes(g.midi), (std::vector<NoteRow>{{0, 60, 0, 16, 64}}));
}

TEST(MidiFileReader, ASystemExclusiveMessageTooLongForAScoreIsLeftOutAndSaidSo) {
  // A score's MIDI chunk holds at most 65506 data bytes: such a message is
  // read whole; one byte more and it is left out, not cut short.
  auto sysex = [](int length) {
    Bytes body{0x00, 0xF0, static_cast<unsigned char>(0x80 | (length >> 14)),
               static_cast<unsigned char>(0x80 | ((length >> 7) & 0x7F)), static_cast<unsigned char>(length & 0x7F)};
    body.insert(body.end(), static_cast<size_t>(length - 1), 0x01);
    body.push_back(0xF7);
    Bytes note{0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0};
    body.insert(body.end(), note.begin(), note.end());
    return Smf(0, 96, {Track(body)});
  };
  ReaderFixture kept;
  EXPECT_TRUE(kept.Read(sysex(65506)));
  EXPECT_EQ(kept.error, CString());
  std::vector<CMidiSysExEvent*> events = OfStatus<CMidiSysExEvent>(kept.Track(0, 0), 0xF0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->GetSysExData().size(), 65506u);

  ReaderFixture left;
  EXPECT_TRUE(left.Read(sysex(65507)));
  EXPECT_EQ(left.error, Text(322));
  EXPECT_TRUE(OfStatus(left.Track(0, 0), 0xF0).empty());
  EXPECT_EQ(ModelNotes(left.midi), (std::vector<NoteRow>{{0, 60, 0, 16, 64}}));
}

// Damaged files made from one sound two-track file, each with the message
// the reader gives for its damage and the offset at which it stops: at the
// damaged event or chunk, after reading what comes before it.
TEST(MidiFileReader, DamagedFilesGetTheMessageOfTheirDamage) {
  const Bytes first = Track({0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0});
  const Bytes second = Track({0x00, 0x91, 62, 64, 0x10, 0x81, 62, 0});
  enum Damage { kNone, kTrackPastFile, kMetaPastTrack, kEventCutByChunk, kSysExPastTrack, kUnknownChunk, kMissingTrack };
  // The file, with its first track's body replaced when the damage lies
  // there; the first track's data starts at offset 22, the second chunk at
  // 14 + 8 + the first body.
  auto make = [&](Damage damage) {
    Bytes body = first;
    if (damage == kMetaPastTrack) body = {0x00, 0xFF, 0x01, 0x10, 'a', 'b'};
    if (damage == kEventCutByChunk) body = {0x00, 0x90, 60};
    if (damage == kSysExPastTrack) body = {0x00, 0xF0, 0x08, 0x7E, 0x7F};
    Bytes file = Smf(1, 96, {body, second});
    if (damage == kTrackPastFile) {
      file.resize(file.size() - kEnd.size());  // the end of track is lost
    }
    if (damage == kUnknownChunk) {
      Bytes odd = Chunk("XFIH", Bytes{1, 2, 3});
      file.insert(file.begin() + 22 + static_cast<long>(body.size()), odd.begin(), odd.end());
    }
    if (damage == kMissingTrack) file[11] = 9;  // nine tracks announced
    return file;
  };
  struct Case {
    const char* name;
    Damage damage;
    bool ok;
    unsigned int error;
    int offset;  // -1: not checked
  };
  const int secondChunk = 22 + static_cast<int>(first.size());
  const int size = static_cast<int>(make(kNone).size());
  const Case cases[] = {
      {"sound", kNone, true, 0, -1},
      {"a track that runs past the end of the file", kTrackPastFile, true, 316, -1},
      {"a meta event that runs past its track", kMetaPastTrack, false, 312, 23},
      {"an event cut by the declared end of its chunk", kEventCutByChunk, false, 312, 23},
      {"system-exclusive data that run past its track", kSysExPastTrack, false, 312, 23},
      {"an unknown chunk where a track is expected", kUnknownChunk, false, 310, secondChunk},
      {"a header that announces more tracks than there are", kMissingTrack, false, 310, size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderFixture f;
    EXPECT_EQ(f.Read(make(c.damage)), c.ok);
    EXPECT_EQ(f.error, c.error == 0 ? CString() : Text(c.error));
    if (c.offset >= 0) {
      EXPECT_EQ(f.offset, c.offset);
    }
    if (c.ok) {
      // Both notes are read, the second one's track up to where the file
      // ends.
      EXPECT_EQ(ModelNotes(f.midi), (std::vector<NoteRow>{{0, 60, 0, 16, 64}, {1, 62, 0, 16, 64}}));
    } else {
      EXPECT_EQ(f.midi.GetNumParts(), 0);
    }
  }
}

TEST(MidiFileReader, AnEndOfTrackPastTheLastBarAPartMayHaveEndsThere) {
  // 29 bytes: a delta time of 2^28 - 1 ticks, then the end of the track.
  Bytes tiny = Smf(0, 96, {Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}});
  ASSERT_EQ(tiny.size(), 29u);
  ReaderFixture f;
  EXPECT_TRUE(f.Read(tiny));
  EXPECT_EQ(f.error, Text(319));
  CMidiPart* part = f.midi.GetPart(0);
  EXPECT_EQ(part->GetNumSystems(), CMidiFileReader::kMaxBars);
  CMidiSystem* last = part->GetLastSystem();
  ASSERT_NE(f.Track(0, 0)->GetEOT(), nullptr);
  EXPECT_EQ(f.Track(0, 0)->GetEOT()->GetAbsTime(), last->GetStartTime() + last->GetMeasureDuration());
}

TEST(MidiFileReader, TheTiedNotesOfLongNotesCountAgainstTheBarLimit) {
  // 64 notes never released, and an end of track 9,000 bars later: they
  // would make 64 tied notes in each bar. The read makes at most kMaxBars
  // plus the file's bytes of them; the first notes reach the end, the later
  // ones end at the bar line where the allowance ran out.
  Bytes body;
  for (int key = 0; key < 64; ++key) {
    Bytes on{0x00, 0x90, static_cast<unsigned char>(key), 64};
    body.insert(body.end(), on.begin(), on.end());
  }
  // 9,000 bars of 384 ticks: 3,456,000 ticks.
  const long far = 9000L * 384;
  Bytes end{static_cast<unsigned char>(0x80 | (far >> 21)), static_cast<unsigned char>(0x80 | ((far >> 14) & 0x7F)),
            static_cast<unsigned char>(0x80 | ((far >> 7) & 0x7F)), static_cast<unsigned char>(far & 0x7F), 0xFF, 0x2F,
            0x00};
  body.insert(body.end(), end.begin(), end.end());
  Bytes file = Smf(0, 96, {body});
  ReaderFixture f;
  EXPECT_TRUE(f.Read(file));
  EXPECT_EQ(f.error, Text(319));
  long pieces = 0;
  for (CMidiMeasure* m = f.Track(0, 0)->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure())
    for (CMidiTrackEvent* e : m->GetEvents())
      if (auto* note = dynamic_cast<CMidiNote*>(e); note != nullptr && note->GetPrevTiedNote() != nullptr) ++pieces;
  EXPECT_LE(pieces, CMidiFileReader::kMaxBars + static_cast<long>(file.size()));
  std::vector<NoteRow> notes = ModelNotes(f.midi);
  ASSERT_EQ(notes.size(), 64u);
  EXPECT_EQ(std::get<3>(notes.front()), far);
  EXPECT_LT(std::get<3>(notes.back()), far);
  EXPECT_EQ(std::get<3>(notes.back()) % 384, 0);
}

// A note released in a later bar becomes a chain of tied pieces, one a bar,
// each the rest of its bar long and the last as long as what is left; the
// note's end event goes behind the last piece and remembers the note. The
// notes cross one bar line, two of different meters, or end on a bar line,
// with other events at the pieces' time 0; every event keeps its place,
// times, links and identifier, and the objects made after the release take
// the identifiers they took when the read made and deleted an end for each
// piece on the way.
TEST(MidiFileReader, ANoteSoundingPastItsBarBecomesTiedPiecesAndLaterObjectsKeepTheirIdentifiers) {
  // Bars of 384 ticks, 288 from bar 3 (3/4 at tick 768).
  const Bytes body{0x00, 0x90, 60, 100,              // A at 0 .. 420
                   0x00, 0xB0, 64, 127,              // pedal at 0
                   0x82, 0x2C, 0x90, 62, 90,         // B at 300 .. 1066
                   0x54, 0x90, 64, 80,               // C at 384 .. 768
                   0x00, 0xB0, 7, 100,               // volume at 384
                   0x24, 0x80, 60, 30,               // A off at 420
                   0x82, 0x18, 0x90, 65, 70,         // D at 700 .. 1056
                   0x44, 0xFF, 0x58, 4, 3, 2, 24, 8,  // 3/4 at 768
                   0x00, 0x80, 64, 0,                // C off at 768
                   0x82, 0x20, 0x90, 67, 60,         // E at 1056
                   0x00, 0xB0, 64, 0,                // pedal at 1056
                   0x00, 0x80, 65, 0,                // D off at 1056
                   0x0A, 0x80, 62, 0,                // B off at 1066
                   0x0A, 0x80, 67, 0,                // E off at 1076
                   0x00, 0xE0, 0, 64};               // bend at 1076
  ReaderFixture f;
  ASSERT_TRUE(f.Read(Smf(0, 96, {Track(body)})));
  auto idOf = [](const CMidiTrackEvent* e) { return e == nullptr ? std::string("-") : std::to_string(e->GetID()); };
  std::vector<std::string> measures;
  for (CMidiMeasure* m = f.Track(0, 0)->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    std::string text;
    for (CMidiTrackEvent* e : m->GetEvents()) {
      text += idOf(e) + ":" + std::to_string(e->GetStatus()) + "@" + std::to_string(e->GetTime(MIDI_TIME_PLAYED)) +
              "/" + std::to_string(e->GetTime(MIDI_TIME_DISPLAY));
      if (auto* note = dynamic_cast<CMidiNote*>(e))
        text += " len " + std::to_string(note->GetDuration(MIDI_TIME_PLAYED)) + "/" +
                std::to_string(note->GetDuration(MIDI_TIME_DISPLAY)) + " tie " + idOf(note->GetPrevTiedNote()) + "<>" +
                idOf(note->GetNextTiedNote()) + " end " + idOf(note->GetEnd());
      if (auto* end = dynamic_cast<CMidiDurationEndEvent*>(e))
        text += " of " + idOf(end->GetMainDurationEvent()) + " split " + idOf(end->GetSplitNote());
      text += e->GetMeasure() == m ? "; " : " elsewhere; ";
    }
    measures.push_back(text);
  }
  // A 4 and its piece 19; B 10 and its pieces 39, 41, 43; C 12 ends on the
  // bar line; D 21 and its piece 35, which ends on the next bar line.
  const std::vector<std::string> expected{
      "4:144@0/0 len 384/384 tie -<>19 end -; 9:176@0/0; 10:144@300/300 len 84/84 tie -<>39 end -; ",
      "12:144@0/0 len 384/384 tie -<>- end 15; 16:176@0/0; 19:144@0/0 len 36/36 tie 4<>- end 8; "
      "39:144@0/0 len 384/384 tie 10<>41 end -; 8:128@36/0 of 19 split 4; 21:144@316/316 len 68/68 tie -<>35 end -; "
      "15:128@384/384 of 12 split -; ",
      "23:255@0/0; 35:144@0/0 len 288/288 tie 21<>- end 22; 41:144@0/0 len 288/288 tie 39<>43 end -; "
      "22:128@288/0 of 35 split 21; ",
      "28:144@0/0 len 20/20 tie -<>- end 31; 32:176@0/0; 43:144@0/0 len 10/10 tie 41<>- end 11; "
      "11:128@10/0 of 43 split 10; 31:128@20/20 of 28 split -; 47:224@20/20; 48:255@20/20; "};
  EXPECT_EQ(measures, expected);
  EXPECT_EQ(f.document.m_Generator.GetLastID(), 48u);
}

// Notes released past the last bar a part may have end within it: the first
// at the end of the last bar, the others where the tied pieces' allowance
// ran out. Each such release is found from the last bar reached, not by
// walking the bars from the track's earlier events again.
TEST(MidiFileReader, NotesReleasedPastTheLastBarAPartMayHaveEndWithinIt) {
  Bytes body;
  for (int key = 0; key < 64; ++key) {
    Bytes on{0x00, 0x90, static_cast<unsigned char>(key), 64};
    body.insert(body.end(), on.begin(), on.end());
  }
  const long far = (CMidiFileReader::kMaxBars + 50) * 384L;
  Bytes release{static_cast<unsigned char>(0x80 | (far >> 21)), static_cast<unsigned char>(0x80 | ((far >> 14) & 0x7F)),
                static_cast<unsigned char>(0x80 | ((far >> 7) & 0x7F)), static_cast<unsigned char>(far & 0x7F), 0x80, 0, 0};
  body.insert(body.end(), release.begin(), release.end());
  for (int key = 1; key < 64; ++key) {
    Bytes off{0x00, static_cast<unsigned char>(key), 0};
    body.insert(body.end(), off.begin(), off.end());
  }
  Bytes file = Smf(0, 96, {Track(body)});
  ReaderFixture f;
  EXPECT_TRUE(f.Read(file));
  EXPECT_EQ(f.error, Text(319));
  EXPECT_EQ(f.midi.GetPart(0)->GetNumSystems(), CMidiFileReader::kMaxBars);
  const long lastEnd = CMidiFileReader::kMaxBars * 384L;
  std::vector<NoteRow> notes = ModelNotes(f.midi);
  ASSERT_EQ(notes.size(), 64u);
  EXPECT_EQ(std::get<3>(notes.front()), lastEnd);
  long pieces = 0;
  for (const NoteRow& note : notes) {
    EXPECT_LE(std::get<3>(note), lastEnd);
    EXPECT_EQ(std::get<3>(note) % 384, 0);
    pieces += std::get<3>(note) / 384 - 1;
  }
  EXPECT_LE(pieces, CMidiFileReader::kMaxBars + static_cast<long>(file.size()));
  EXPECT_EQ(std::get<3>(notes.back()), 384);  // the allowance was spent before the last note
}

// Many tracks, each with its end 2,000 bars on: the bars times the tracks
// of their part stop at kMaxMeasures over the whole file, in one part of
// every track (format 1) as in a part for each track (format 2, where the
// parts read after the limit keep their first bar); the ends stand at the
// end of the last bar made.
TEST(MidiFileReader, BarsTimesTracksStopAtTheMeasureLimit) {
  const int tracks = 400;
  const long far = 2000L * 384;
  const Bytes farEnd{static_cast<unsigned char>(0x80 | (far >> 14)), static_cast<unsigned char>(0x80 | ((far >> 7) & 0x7F)),
                     static_cast<unsigned char>(far & 0x7F), 0xFF, 0x2F, 0x00};
  for (int format : {1, 2}) {
    SCOPED_TRACE(format);
    std::vector<Bytes> bodies(tracks, format == 2 ? farEnd : kEnd);
    bodies.back() = farEnd;
    ReaderFixture f;
    EXPECT_TRUE(f.Read(Smf(format, 96, bodies)));
    EXPECT_EQ(f.error, Text(319));
    long measures = 0;
    for (int p = 0; p < f.midi.GetNumParts(); ++p) {
      CMidiPart* part = f.midi.GetPart(p);
      measures += static_cast<long>(part->GetNumSystems()) * part->GetNumTracks(false);
      CMidiSystem* last = part->GetLastSystem();
      CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(part->GetNumTracks(false) - 1));
      ASSERT_NE(track->GetEOT(), nullptr);
      EXPECT_EQ(track->GetEOT()->GetAbsTime(), last->GetStartTime() + last->GetMeasureDuration());
    }
    EXPECT_LE(measures, CMidiFileReader::kMaxMeasures + (format == 2 ? tracks : 0));
    EXPECT_GT(measures, CMidiFileReader::kMaxMeasures - tracks);
  }
}

TEST(MidiFileReader, AHugeDeltaTimeStopsAtTheLastBarAPartMayHave) {
  // 2^27 ticks at division 96: about 350000 bars of 4/4.
  ReaderFixture f;
  EXPECT_TRUE(f.Read(Smf(0, 96, {Track({0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0, 0xC0, 0x80, 0x80, 0x00, 0x90, 62, 64})})));
  EXPECT_EQ(f.error, Text(319));
  EXPECT_LE(f.midi.GetPart(0)->GetNumSystems(), CMidiFileReader::kMaxBars);
  EXPECT_EQ(ModelNotes(f.midi), (std::vector<NoteRow>{{0, 60, 0, 16, 64}}));
}

// Every file of the shared MIDI test data opens or is refused with an error
// text; the notes of each file read agree with both decoders.
TEST(MidiFileReader, TheSharedFilesAgreeWithTwoDecoders) {
  std::string folder = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi";
  DIR* dir = opendir(folder.c_str());
  ASSERT_NE(dir, nullptr) << folder;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".mid") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 70u);
  int read = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string path = folder + "/" + name;
    ReaderFixture f;
    bool ok = f.ReadFile(path);
    if (!ok) {
      EXPECT_FALSE(f.error.IsEmpty());
      continue;
    }
    ++read;
    std::vector<NoteRow> ours = ModelNotes(f.midi), csv, mido;
    if (MidicsvNotes(f.folder, path, csv)) {
      EXPECT_EQ(ours, csv) << "midicsv";
    }
    if (MidoNotes(f.folder, path, mido)) {
      EXPECT_EQ(ours, mido) << "mido";
    }
  }
  EXPECT_GE(read, 50);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
