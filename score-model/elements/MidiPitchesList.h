// The notes of one vertical event grouped by the MIDI pitch they sound
// (MidiPitchesList), and the flat (note, MIDI pitch) list of a measure's
// notes (NoteMidiPitch). The vertical events and their stems fill them; the
// tablature pairing and the tie handling read them.
#pragma once

#include <list>

class CNoteBaseChunk;

// One entry of a measure's note list: the note and its MIDI pitch (0..127).
struct NoteMidiPitch {
  CNoteBaseChunk* m_pNote = nullptr;
  int m_nMidiPitch = 0;
};

// The notes that sound one MIDI pitch.
struct MidiPitchesListEntity {
  // Orders the notes by written value, stably: shorter values first.
  void SortNotesByDuration();

  std::list<CNoteBaseChunk*> m_Notes;
  int m_nMidiPitch = 0;
};

// a before b when a's value is shorter (the larger duration code) or, on
// equal codes, when a has fewer dots.
bool _SortByDuration(const CNoteBaseChunk* a, const CNoteBaseChunk* b);
// a before b when a sounds the lower pitch.
bool _SortByMidiPitch(const MidiPitchesListEntity& a, const MidiPitchesListEntity& b);

struct MidiPitchesList {
  // Appends the note to the entity of its MIDI pitch, or a new entity.
  void Add(CNoteBaseChunk* note);
  // The notes of every entity by written value (shorter first: the larger
  // duration code, then fewer dots), then the entities by ascending pitch.
  void Sort();
  // Pairs this list with one of another staff: each becomes the other's
  // link.
  void Link(MidiPitchesList* other);

  // Left to the reader of the list (the pairing marks lists with it); 0
  // when built.
  int m_nMark = 0;
  std::list<MidiPitchesListEntity> m_Entities;
  // The partner in the other staff once paired, else null; not owned.
  MidiPitchesList* m_pLink = nullptr;
};
