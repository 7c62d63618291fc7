#include "score-model/elements/MidiPitchesList.h"

#include "score-model/elements/CNoteBaseChunk.h"

void MidiPitchesList::Add(CNoteBaseChunk* note) {
  if (note == nullptr) return;
  const int pitch = note->GetMidiPitch(false);
  for (MidiPitchesListEntity& entity : m_Entities)
    if (entity.m_nMidiPitch == pitch) {
      entity.m_Notes.push_back(note);
      return;
    }
  MidiPitchesListEntity entity;
  entity.m_nMidiPitch = pitch;
  entity.m_Notes.push_back(note);
  m_Entities.push_back(entity);
}

void MidiPitchesList::Sort() {
  for (MidiPitchesListEntity& entity : m_Entities)
    entity.m_Notes.sort([](CNoteBaseChunk* a, CNoteBaseChunk* b) {
      if (a->GetDuration() != b->GetDuration()) return a->GetDuration() > b->GetDuration();
      return a->GetDurationDots() < b->GetDurationDots();
    });
  m_Entities.sort([](const MidiPitchesListEntity& a, const MidiPitchesListEntity& b) {
    return a.m_nMidiPitch < b.m_nMidiPitch;
  });
}

void MidiPitchesList::Link(MidiPitchesList* other) {
  m_pLink = other;
  if (other != nullptr) other->m_pLink = this;
}
