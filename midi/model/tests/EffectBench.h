// What the playback-effect tests share: a score of one staff with a treble
// clef and three 4/4 bars, mirrored by hand into a MIDI part (tempo track and
// one note track, division 120) the way the conversion mirrors it: each
// score measure is linked to its MIDI measure and each note of a chord to a
// MIDI note at the chord's played place. Render applies the measures' note
// groups; Played describes what the note track and the tempo track now play.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiNoteGroup.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/tests/NotationTestSupport.h"

// Staff steps of the treble clef.
const int kC4 = 0x8000 - 2;
const int kD4 = 0x8000 - 1;
const int kE4 = 0x8000;
const int kF4 = 0x8001;
const int kG4 = 0x8002;
// Ticks of score time units at division 120.
inline unsigned int ScoreTime(long ticks) { return static_cast<unsigned int>(ticks * QVF_TIME_QUARTER / 120); }

// The bench mirrors its notes by hand, so the live conversion that any
// earlier conversion in the process switched on must stay off while it lives:
// otherwise each note it adds to the score would be converted a second time.
// Restored after every other member is gone.
class LiveConversionOff {
 public:
  LiveConversionOff() : m_bWasOn(CScore2Midi::IsOn()) { CScore2Midi::SetOn(false); }
  ~LiveConversionOff() { CScore2Midi::SetOn(m_bWasOn); }
  LiveConversionOff(const LiveConversionOff&) = delete;
  LiveConversionOff& operator=(const LiveConversionOff&) = delete;

 private:
  bool m_bWasOn;
};

class EffectBench {
 public:
  EffectBench() : midi(0) {
    EXPECT_TRUE(COpClefIns::DoIt(score.Measure(0), 0, score.NewID()));
    track = new CMidiTrack(midi.midi.GenID(), midi.part, false);
    midi.part->AppendTrack(track);
    for (int bar = 0; bar < 3; ++bar) {
      midi.part->AppendNewSystem(true);
      Measure(bar)->SetCorrespondingScoreMeasure(score.Measure(bar));
    }
  }
  ~EffectBench() {
    // Groups and spanners go before the score, the score before its mirror.
    groups.clear();
    spanners.clear();
  }
  EffectBench(const EffectBench&) = delete;
  EffectBench& operator=(const EffectBench&) = delete;

  CMidiMeasure* Measure(int bar) const { return midi.Bar(bar)->GetMeasure(1); }
  CMidiMeasure* TempoMeasure(int bar) const { return midi.Bar(bar)->GetTempoMeasure(); }

  // A chord at tick `at` of the bar, converted: each note gets a MIDI twin
  // of its clef's pitch and the velocity, as long as the chord (cut at the
  // bar's end).
  CStemChunk* Chord(int bar, long at, QVF_DURATION value, std::initializer_list<int> steps, int velocity = 80) {
    CVerticalEventChunk* event = score.AddEvent(bar, static_cast<int>(at * 16));
    CStemChunk* stem = score.AddStem(event, value, steps);
    event->SetTimePos(ScoreTime(at));
    for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note)) {
      note->SetBaseVelocityDirect(velocity);
      Convert(static_cast<CNoteChunk*>(note), bar, at, velocity);
    }
    return stem;
  }
  CMidiNote* Twin(CNoteBaseChunk* note) const { return dynamic_cast<CMidiNote*>(note->GetCorrespondingMidiObject()); }
  CMidiNote* Twin(CStemChunk* stem, int index = 0) const { return Twin(stem->GetNoteOnPos(index)); }
  // Gives one note of a chord its own velocity, in the score and as converted.
  void SetVelocity(CStemChunk* stem, int index, int velocity) {
    stem->GetNoteOnPos(index)->SetBaseVelocityDirect(velocity);
    for (Converted& c : converted)
      if (c.note == Twin(stem, index)) c.velocity = velocity;
    Twin(stem, index)->SetVelocities(velocity, velocity, true);
  }

  // Keeps a group (or spanner) alive for the bench's lifetime.
  template <class T>
  T* Keep(T* group) {
    groups.emplace_back(group);
    return group;
  }
  template <class T>
  T* KeepSpanner(T* spanner) {
    spanners.emplace_back(spanner);
    return spanner;
  }

  // Applies the note groups of every measure, tempo track first.
  void Render() {
    for (int bar = 0; bar < 3; ++bar) TempoMeasure(bar)->RecalculateGroups();
    for (int bar = 0; bar < 3; ++bar) Measure(bar)->RecalculateGroups();
  }
  // Puts every converted note back as the conversion left it, as a rebuild
  // does before it applies the groups again.
  void Reconvert() {
    for (const Converted& c : converted) {
      c.note->SetNextAddedNote(nullptr);
      c.note->SetVelocities(c.velocity, c.velocity, true);
      c.note->SetOffVelocities(c.velocity, c.velocity, true);
      track->MoveNote(c.note, c.time, c.length);
      c.note->SetDisplayTime(c.note->GetTime(MIDI_TIME_PLAYED));
      c.note->SetDisplayDuration(c.length);
    }
  }

  // The played notes of the note track in time order as
  // "pitch@start+length", with "vN" for a velocity other than 80 and "~" for
  // a note tied on; then its controllers as "Cnumber@time=value"; then the
  // tempo events as "T@time=bpm".
  std::string Played() const {
    std::ostringstream out;
    for (int bar = 0; bar < 3; ++bar) {
      for (CMidiTrackEvent* event : Measure(bar)->GetEvents()) {
        auto* note = dynamic_cast<CMidiNote*>(event);
        if (note == nullptr) continue;
        out << (out.tellp() > 0 ? " " : "") << note->GetPitch() << '@' << note->GetAbsTime(MIDI_TIME_PLAYED) << '+'
            << note->GetDuration(MIDI_TIME_PLAYED);
        if (note->GetVelocity(MIDI_TIME_PLAYED) != 80) out << 'v' << note->GetVelocity(MIDI_TIME_PLAYED);
        if (note->GetNextTiedNote() != nullptr) out << '~';
      }
    }
    for (int bar = 0; bar < 3; ++bar)
      for (CMidiTrackEvent* event : Measure(bar)->GetEvents())
        if (auto* control = dynamic_cast<CMidiControlEvent*>(event))
          out << (out.tellp() > 0 ? " " : "") << 'C' << control->GetControllerNumber() << '@'
              << control->GetAbsTime(MIDI_TIME_PLAYED) << '=' << control->GetValue();
    for (int bar = 0; bar < 3; ++bar)
      for (CMidiTrackEvent* event : TempoMeasure(bar)->GetEvents())
        if (auto* tempo = dynamic_cast<CMidiTempo*>(event))
          out << (out.tellp() > 0 ? " " : "") << "T@" << tempo->GetAbsTime(MIDI_TIME_PLAYED) << '=' << tempo->GetBPM();
    return out.str();
  }

  LiveConversionOff handMirrored;
  MidiFixture midi;  // outlives the score, whose stems own groups
  NotationBench score;
  CMidiTrack* track;

 private:
  struct Converted {
    CMidiNote* note;
    long time;
    long length;
    int velocity;
  };
  void Convert(CNoteChunk* note, int bar, long at, int velocity) {
    CMidiMeasure* measure = Measure(bar);
    long length = measure->GetMidiDuration(static_cast<unsigned long>(note->GetStem()->GetLogTimeDur(false)));
    length = std::min(length, measure->GetMeasureDuration() - at);
    auto* twin = new CMidiNote(midi.midi.GenID(), note->GetMidiPitch(false), velocity, at, length);
    measure->InsertEvent(twin);
    note->SetCorrespondingMidiObject(twin);
    converted.push_back(Converted{twin, twin->GetAbsTime(), length, velocity});
  }

  std::vector<Converted> converted;
  std::vector<std::unique_ptr<CScoreObject>> spanners;
  std::vector<std::unique_ptr<CMidiNoteGroup>> groups;
};
