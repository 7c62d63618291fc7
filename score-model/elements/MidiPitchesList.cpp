/*
 * Collects notes by MIDI pitch in a list searched from the front, so that Add keeps one entity per
 * pitch. Sorting is a separate step: entities added after a Sort stand at the end until the next
 * one.
 */
#include "score-model/elements/MidiPitchesList.h"

#include "score-model/elements/CNoteBaseChunk.h"

void MidiPitchesList::Add(CNoteBaseChunk* note) {
  if (note == nullptr) return;
  const int pitch = note->GetMidiPitch(false);
  for (MidiPitchesListEntity& entity : m_Entities)
    if (entity.m_nMidiPitch == pitch) {
      // Returning here keeps pitches unique: adding 60, 64, 60 gives two entities, the first with
      // two notes.
      entity.m_Notes.push_back(note);
      return;
    }
  MidiPitchesListEntity entity;
  entity.m_nMidiPitch = pitch;
  entity.m_Notes.push_back(note);
  // The list stores a copy of the entity, so the note must be in it before this line.
  m_Entities.push_back(entity);
}

bool _SortByDuration(const CNoteBaseChunk* a, const CNoteBaseChunk* b) {
  if (a->GetDuration() != b->GetDuration()) return a->GetDuration() > b->GetDuration();
  return a->GetDurationDots() < b->GetDurationDots();
}

bool _SortByMidiPitch(const MidiPitchesListEntity& a, const MidiPitchesListEntity& b) {
  return a.m_nMidiPitch < b.m_nMidiPitch;
}

// std::list::sort is stable: notes and entities that compare equal keep
// the order in which they were added.
void MidiPitchesListEntity::SortNotesByDuration() { m_Notes.sort(_SortByDuration); }

void MidiPitchesList::Sort() {
  for (MidiPitchesListEntity& entity : m_Entities) entity.SortNotesByDuration();
  m_Entities.sort(_SortByMidiPitch);
}

void MidiPitchesList::Link(MidiPitchesList* other) {
  m_pLink = other;
  if (other != nullptr) other->m_pLink = this;
}
