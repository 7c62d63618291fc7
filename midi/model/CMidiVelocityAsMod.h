// CMidiVelocityAsMod: repeats the loudness of a stem as a modulation-wheel
// controller (controller 1, 14 bits) at the stem's start, for sound sets
// that shape their tone by the wheel rather than by velocity. The value is
// the mean played velocity of the stem's notes scaled to 14 bits; the
// instrument is that of the stem's first note. The group exists only while
// the application's setting for it is on.
#pragma once

#include "midi/model/CMidiNoteGroup.h"

class CDurationChunk;
class CMidiControlEvent;

class CMidiVelocityAsMod : public CMidiNoteGroup {
 public:
  explicit CMidiVelocityAsMod(unsigned int id = MIDI_NO_ID);
  // Deletes its controller and leaves its chunk.
  ~CMidiVelocityAsMod() override;

  CDurationChunk* GetCorrespondingScoreDurationChunk() const { return m_pChunk; }
  // A new chunk: the controller goes, the group leaves the old chunk's
  // measures and joins the new one's; in every case the notes become the
  // twins of the chunk's notes.
  void SetCorrespondingScoreDurationChunk(CDurationChunk* chunk);
  void ReassociateNotes();
  CMidiControlEvent* GetControllerEvent() const { return m_pController; }
  // Deletes the controller event.
  void RemoveModWheel();

  void Reassociate() override;
  // Its controller deleted by someone else is forgotten.
  void RemoveAutomaticEvent(CMidiTrackEvent* event) override;
  void RecalculateGroup(CMidiMeasure* measure) override;

 private:
  CDurationChunk* m_pChunk;
  CMidiControlEvent* m_pController;
  bool m_bRemoving;
};
