/*
 * Rebuilds the notes a group generates while keeping as many of the existing ones as it can. A
 * caller opens a chain on a run of added notes, calls Add once per note in playing order, handing
 * in the note before, and closes with Finish. The static helpers find the main note, shorten it
 * and work out pitches.
 */
#include "midi/model/COrnamentChain.h"

#include "midi/model/CMidiArticulationGroup.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/MidiTwinLookup.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"

COrnamentChain::COrnamentChain(CMidiNoteAddingGroup* adding, CMidiNoteGroup* group, CMidiTrack* track,
                               Position first, Position end)
    : m_pAdding(adding), m_pGroup(group), m_pTrack(track), m_Next(first), m_End(end) {}

CMidiNote* COrnamentChain::Add(CMidiNote* previous, CMidiNote* source, int pitch, long start, long length) {
  CMidiNote* note;
  if (m_Next != m_End) {
    note = *m_Next++;
    note->CopyFrom(*source);
  } else {
    note = new CMidiNote(NewMidiID(source->GetMeasure()), *source);
    note->SetInstrument(source->GetInstrument());
    // Here m_Next equals m_End, and inserting before it leaves it valid, so further new notes line
    // up in playing order.
    m_pAdding->GetAddedNotes().insert(m_Next, note);
  }
  note->SetPitch(pitch);
  note->SetAutomaticGroup(m_pGroup);
  m_pTrack->MoveNote(note, start, length);
  // Marking follows the placement, so that it reaches pieces tied on at bar lines.
  MarkTieChain(note, m_pGroup);
  if (previous != nullptr) previous->SetNextAddedNote(note);
  ++m_nCount;
  return note;
}

void COrnamentChain::Finish() { m_Next = m_pAdding->RemoveRange(m_Next, m_End, true); }

void COrnamentChain::SetPlayedLength(CMidiTrack* track, CMidiNote* main, long length) {
  // Saved first, because setting the length may change the display duration as well.
  long display = main->GetDuration(MIDI_TIME_DISPLAY);
  track->SetNoteLength(main, length);
  main->SetDisplayDuration(display);
}

void COrnamentChain::MarkTieChain(CMidiNote* note, CMidiNoteGroup* group) {
  for (CMidiNote* piece = note->GetNextTiedNote(); piece != nullptr; piece = piece->GetNextTiedNote())
    piece->SetAutomaticGroup(group);
}

int COrnamentChain::GetNeighbourPitch(CNoteChunk* note, int direction, int accidental) {
  const int position = note->GetStaffClass() | (note->GetStep() + direction);
  return note->GetMidiPitch(position, static_cast<QVF_ACCIDENTAL>(static_cast<unsigned char>(accidental)));
}

CMidiNote* COrnamentChain::GetStemMainNote(CMidiArticulationGroup* group, CMidiMeasure* measure,
                                           CNoteChunk*& scoreNote) {
  scoreNote = nullptr;
  auto* stem = dynamic_cast<CStemChunk*>(group->GetCorrespondingScoreStem());
  if (stem == nullptr) return nullptr;
  scoreNote = dynamic_cast<CNoteChunk*>(stem->GetLastNote());
  CMidiNote* main = MidiTwinOfNote(scoreNote);
  // ApplyGroup comes last, so the group is asked only about a twin in the right measure.
  if (main == nullptr || main->GetMeasure() != measure || measure->GetTrack() == nullptr || !main->ApplyGroup(group))
    return nullptr;
  return main;
}
