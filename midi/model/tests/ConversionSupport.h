// What the conversion tests share: a score document of one part with one
// staff and a few bars, helpers that put vertical events, stems and notes
// into its measures directly, and the MIDI model linked to it. Linking runs
// the whole-score conversion.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>

#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

// A document that answers its score and its MIDI model.
class ConversionDocument : public TestMidiDocument {
 public:
  CScore* GetScore() const override { return m_pScore; }
  bool HasScore() const override { return m_pScore != nullptr; }
  CScore* m_pScore = nullptr;
};

// Logical positions of a 4/4 bar: a quarter note is 8192 units apart.
const int kQuarterPos = 8192;
// Steps of the own staff under a treble clef: C4 (60), D4 (62), E4 (64).
const int kC = 0x8000 - 2;
const int kD = 0x8000 - 1;
const int kE = 0x8000;

class ScoreBench {
 public:
  explicit ScoreBench(int bars = 2) {
    document.m_pScore = &score;
    score.CreateScoreEmpty(&document);
    auto* part = new CPart(NewID());
    part->CreatePart(&score);
    score.AddPart(part);
    for (int i = 1; i < bars; ++i) Grid()->InsertNewSystem(static_cast<unsigned long>(i), 1000, BarlineType(0));
    // A treble clef gives the notes their pitches.
    COpClefIns::DoIt(Measure(0), 0, NewID());
  }
  ~ScoreBench() {
    midi.ClearMidi();
    midi.SetCorrespondingScoreObject(nullptr);
  }
  ScoreBench(const ScoreBench&) = delete;
  ScoreBench& operator=(const ScoreBench&) = delete;

  CSystemManager* Grid() const { return score.GetPart(0)->GetSystemManager(); }
  CStaff* Staff() const { return Grid()->GetStaffRef(0); }
  CMeasure* Measure(int bar) const { return Grid()->GetSystemRef(static_cast<unsigned long>(bar))->GetMeasureRef(0); }
  unsigned int NewID() { return document.m_Generator.GetNewID(); }

  CVerticalEventChunk* AddEvent(int bar, int pos) {
    auto* event = new CVerticalEventChunk(NewID());
    event->SetLogicalPos(pos);
    event->InsertSelfToMeasure(Measure(bar));
    return event;
  }
  CStemChunk* AddStem(CVerticalEventChunk* event, QVF_DURATION duration, std::initializer_list<int> steps, int dots = 0) {
    auto* stem = new CStemChunk(NewID(), duration, dots);
    EXPECT_TRUE(stem->InsertSelfToVE(event));
    for (int step : steps) AddNote(stem, step);
    return stem;
  }
  CNoteChunk* AddNote(CStemChunk* stem, int step) {
    auto* note = static_cast<CNoteChunk*>(stem->CreateNote(NewID()));
    note->ChangePitchDirect(NOTE_CLASS_OWN | step, true);
    return note;
  }
  CStemChunk* Chord(int bar, int pos, QVF_DURATION duration, std::initializer_list<int> steps, int dots = 0) {
    return AddStem(AddEvent(bar, pos), duration, steps, dots);
  }
  // Quarter notes E4 on the first `count` beats of the bar.
  void FillQuarters(int bar, int count) {
    for (int i = 0; i < count; ++i) Chord(bar, i * kQuarterPos, QVF_QUARTER, {kE});
  }
  // Every measure works out its time positions.
  void SetupTimes() {
    for (int bar = 0; bar < Grid()->GetNumOfSystems(); ++bar) Measure(bar)->SetupTimePositions(false);
  }
  // Sets the times up and links the MIDI model, which converts the score.
  void Link() {
    SetupTimes();
    document.m_pMidi = &midi;
    score.CreateCorrespondingMidi(&midi, false);
  }

  CMidiPart* MidiPart() const { return midi.GetPart(0); }
  CMidiTrack* StaffTrack() const { return MidiPart()->GetTrack(1); }
  CMidiMeasure* MidiMeasure(int bar) const { return StaffTrack()->GetMeasureAtPos(bar); }

  ConversionDocument document;
  CScore score;
  CMidi midi;
};

// A score of `bars` bars linked to its MIDI model, and an operator with a
// history.
struct RouteBench : ScoreBench {
  // Without link the caller fills the score and links it.
  explicit RouteBench(int bars, bool link = true) : ScoreBench(bars), op(&document, &undo, &document.m_Generator) {
    undo.SetDocument(&document);
    if (link) Link();
  }
  CSystem* ScoreBar(int bar) const { return Grid()->GetSystemRef(static_cast<unsigned long>(bar)); }
  CMidiSystem* MidiBar(int bar) const { return MidiPart()->GetSystem(static_cast<unsigned int>(bar)); }
  // One undoable action.
  void Do(const std::function<void()>& step) {
    op.BeginOperation(1);
    step();
    op.FinishOperation();
  }

  CUndoManager undo;
  CScoreOperator op;
};

// Every note of a MIDI model as text, one per line: part, track, bar, played
// time and length, display time and length, pitch, velocity, and the tie to
// the next note as bar:time ("-" for none). Automatic notes are marked "*".
inline std::string DescribeNotes(const CMidi& midi) {
  std::ostringstream out;
  for (int p = 0; p < midi.GetNumParts(); ++p) {
    CMidiPart* part = midi.GetPart(p);
    for (int t = 0; t < part->GetNumTracks(false); ++t) {
      CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(t));
      int bar = 0;
      for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure(), ++bar) {
        for (CMidiTrackEvent* event : m->GetEvents()) {
          auto* note = dynamic_cast<CMidiNote*>(event);
          if (note == nullptr) continue;
          out << p << " " << t << " " << bar << " " << note->GetTime(MIDI_TIME_PLAYED) << "+"
              << note->GetDuration(MIDI_TIME_PLAYED) << " " << note->GetTime(MIDI_TIME_DISPLAY) << "+"
              << note->GetDuration(MIDI_TIME_DISPLAY) << " p" << note->GetPitch() << " v"
              << note->GetVelocity(MIDI_TIME_PLAYED) << " dv" << note->GetVelocity(MIDI_TIME_DISPLAY);
          if (CMidiNote* next = note->GetNextTiedNote())
            out << " tie>" << track->FindMeasure(next->GetMeasure()) << ":" << next->GetTime(MIDI_TIME_PLAYED);
          if (note->GetAutomaticGroup() != nullptr) out << " *";
          out << "\n";
        }
      }
    }
  }
  return out.str();
}

// The grid of a MIDI model as text: per part its bars (the score twin's
// place, start, length, meter, rest count) and its tracks (the staff twin's
// place, end of track), and per track every measure (bar index of its MIDI
// bar, the score twin's place, and its events other than notes by status and
// time). Objects without score twin show "-". Places, not identifiers, name
// the twins: a score saved and loaded again numbers its objects anew.
inline std::string DescribeGrid(const CMidi& midi) {
  std::ostringstream out;
  auto twin = [](CScoreSyncObject* object) {
    if (auto* bar = dynamic_cast<CSystem*>(object)) return "bar " + std::to_string(bar->GetIndex());
    if (auto* staff = dynamic_cast<CStaff*>(object)) return "staff " + std::to_string(staff->GetIndex());
    if (auto* measure = dynamic_cast<CMeasure*>(object))
      return "bar " + std::to_string(measure->GetSystem() != nullptr ? measure->GetSystem()->GetIndex() : -1) +
             " staff " + std::to_string(measure->GetStaff() != nullptr ? measure->GetStaff()->GetIndex() : -1);
    return std::string(object != nullptr ? "?" : "-");
  };
  for (int p = 0; p < midi.GetNumParts(); ++p) {
    CMidiPart* part = midi.GetPart(p);
    out << "part " << p << ": " << part->GetNumSystems() << " bars, " << part->GetNumTracks(false) << " tracks\n";
    int index = 0;
    for (CMidiSystem* bar = part->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem(), ++index)
      out << " bar " << index << " (" << bar->GetIndex() << ") score " << twin(bar->GetCorrespondingScoreObject())
          << " at " << bar->GetStartTime() << "+" << bar->GetMeasureDuration() << " " << bar->GetNumerator() << "/"
          << bar->GetDenominator() << " x" << bar->GetMultiRest() << " slots " << bar->GetNumMeasures() << "\n";
    for (int t = 0; t < part->GetNumTracks(false); ++t) {
      CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(t));
      CMidiTrackEvent* eot = track->GetEOT();
      out << " track " << t << " staff " << twin(track->GetCorrespondingScoreObject()) << " measures "
          << track->GetNumMeasures() << " end "
          << (eot != nullptr && eot->GetMeasure() != nullptr ? std::to_string(eot->GetAbsTime()) : "-") << "\n";
      for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
        CMidiSystem* bar = m->GetSystem();
        const bool inSlot = bar != nullptr && track->GetIndex() < bar->GetNumMeasures() &&
                            bar->GetMeasure(static_cast<unsigned int>(track->GetIndex())) == m;
        out << "  measure bar " << (bar != nullptr ? std::to_string(part->FindSystem(bar)) : "-")
            << (inSlot ? "" : " (not in its slot)") << " score " << twin(m->GetCorrespondingScoreObject()) << ":";
        for (CMidiTrackEvent* event : m->GetEvents())
          if (dynamic_cast<CMidiNote*>(event) == nullptr && event != eot)
            out << " " << event->GetStatus() << "@" << event->GetTime(MIDI_TIME_PLAYED);
        out << "\n";
      }
    }
  }
  return out.str();
}
