// Format-0 data read into the tempo track is spread over tracks once: by
// channel (one track per channel in use, in channel order) or onto one
// track; tempo, meter and key stay with the tempo track, and every track
// gets its own key signature where the tempo track has one.
#include <gtest/gtest.h>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiMetaText.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/tests/MidiTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A part of two bars whose tempo track holds what a format-0 file gave:
// notes on channels 3 and 0, a program change on channel 0, a tempo, a key
// signature in bar 1, a text and the end of track.
struct FormatZeroFixture : MidiFixture {
  FormatZeroFixture() : MidiFixture(2), list(&document) {
    document.m_pInstruments = &list;
    midi.SetSplitDone(false);
    flute = OnChannel(3);
    piano = OnChannel(0);
    late = Note(1, 60, flute);
    early = Note(0, 0, piano);
    program = Add(new CMidiProgramChange(midi.GenID()), 0, 0);
    program->SetInstrument(piano);
    tempo = Add(new CMidiTempo(midi.GenID()), 0, 0);
    key = Add(new CMidiMetaKeySignature(midi.GenID()), 1, 0);
    key->SetKey(-2);
    text = Add(new CMidiMetaText(midi.GenID(), 1), 0, 30);
    part->GetTempoTrack()->SetEOT(900);
  }
  ~FormatZeroFixture() { midi.ClearMidi(); }

  CMidiInstrument* OnChannel(int channel) {
    CMidiInstrument* instrument = list.MakeInstrument();
    instrument->SetChannel(static_cast<unsigned char>(channel));
    return instrument;
  }
  template <class E>
  E* Add(E* event, int bar, long time) {
    event->SetTimes(time, time);
    Bar(bar)->GetMeasure(0)->InsertEvent(event);
    return event;
  }
  CMidiNote* Note(int bar, long time, CMidiInstrument* instrument) {
    auto* note = new CMidiNote(midi.GenID(), 60, 80, time, 60);
    note->SetInstrument(instrument);
    return Add(note, bar, time);
  }
  CMidiTrack* TrackOf(const CMidiTrackEvent* event) const {
    return event->GetMeasure() != nullptr ? event->GetMeasure()->GetTrack() : nullptr;
  }

  CInstrumentList list;
  CMidiInstrument* flute;
  CMidiInstrument* piano;
  CMidiNote* late;
  CMidiNote* early;
  CMidiProgramChange* program;
  CMidiTempo* tempo;
  CMidiMetaKeySignature* key;
  CMidiMetaText* text;
};

}  // namespace

TEST(FormatZeroSplit, ByChannelEachChannelGetsATrackInChannelOrder) {
  FormatZeroFixture f;
  f.midi.SplitMidi0(true);
  ASSERT_EQ(f.part->GetNumTracks(false), 3);
  CMidiTrack* channel0 = f.part->GetTrack(1);
  CMidiTrack* channel3 = f.part->GetTrack(2);
  EXPECT_EQ(f.TrackOf(f.early), channel0);
  EXPECT_EQ(f.TrackOf(f.program), channel0);
  EXPECT_EQ(f.TrackOf(f.late), channel3);
  EXPECT_EQ(f.late->GetMeasure()->GetSystem(), f.Bar(1));
  EXPECT_EQ(f.late->GetTime(MIDI_TIME_PLAYED), 60);
  // Anything else without a channel track goes to the first new track.
  EXPECT_EQ(f.TrackOf(f.text), channel0);
  EXPECT_EQ(f.TrackOf(f.tempo), f.part->GetTempoTrack());
  EXPECT_EQ(f.TrackOf(f.key), f.part->GetTempoTrack());
  EXPECT_EQ(f.part->GetTempoTrack()->GetEOT()->GetMeasure()->GetTrack(), f.part->GetTempoTrack());
  for (CMidiTrack* track : {channel0, channel3}) {
    EXPECT_EQ(track->GetNumMeasures(), 2);
    ASSERT_NE(track->GetEOT(), nullptr);
    EXPECT_EQ(track->GetEOT()->GetAbsTime(), 900);
  }
  // The key of bar 1 stands on every track.
  for (int slot : {1, 2}) {
    CMidiMetaKeySignature* own = f.Bar(1)->GetKeySignature(slot);
    ASSERT_NE(own, nullptr) << slot;
    EXPECT_NE(own, f.key);
    EXPECT_EQ(own->GetKey(), -2);
    EXPECT_EQ(own->GetMeasure(), f.Bar(1)->GetMeasure(static_cast<unsigned>(slot)));
  }
  // The instruments are counted on the tracks they now play on.
  EXPECT_EQ(channel3->GetInstrumentNoteUsage(f.flute), 1);
  EXPECT_EQ(f.part->GetTempoTrack()->GetInstrumentUsage(f.piano), 0);
  EXPECT_TRUE(f.midi.IsSplitDone());

  // The split happens once.
  f.midi.SplitMidi0(true);
  EXPECT_EQ(f.part->GetNumTracks(false), 3);
}

TEST(FormatZeroSplit, WithoutChannelsEverythingPlayableGoesToOneNewTrack) {
  FormatZeroFixture f;
  f.midi.SplitMidi0(false);
  ASSERT_EQ(f.part->GetNumTracks(false), 2);
  CMidiTrack* all = f.part->GetTrack(1);
  for (const CMidiTrackEvent* event : {static_cast<CMidiTrackEvent*>(f.early), static_cast<CMidiTrackEvent*>(f.late),
                                       static_cast<CMidiTrackEvent*>(f.program), static_cast<CMidiTrackEvent*>(f.text)})
    EXPECT_EQ(f.TrackOf(event), all);
  EXPECT_EQ(f.TrackOf(f.tempo), f.part->GetTempoTrack());
  EXPECT_EQ(all->GetEOT()->GetAbsTime(), 900);
}

TEST(FormatZeroSplit, APartWithoutBarsIsLeftAlone) {
  MidiFixture f;
  f.midi.SetSplitDone(false);
  f.midi.SplitMidi0(true);
  EXPECT_EQ(f.part->GetNumTracks(false), 1);
  EXPECT_TRUE(f.midi.IsSplitDone());
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
