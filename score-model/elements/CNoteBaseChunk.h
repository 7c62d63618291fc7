// CNoteBaseChunk: base of the noteheads (CNoteChunk on a staff, the
// tablature note on a tablature staff). A notehead belongs to a stem, which
// owns it; it keeps its base velocity, the MIDI pitch it last stored and
// the page-image rectangle where recognition found it, and its parameters
// by COpNoteParam::ParamType.
#pragma once

#include "score-model/elements/CChunk.h"
#include "score-model/structure/CRecogRect.h"

class CDurationChunk;
class CMidiNote;
class CMidiSyncObject;
class CScoreOperator;
class CTieChunkData;

// Parameters of GetParam, SetParamDirect and the parameter atom.
typedef int NoteParamType;
const NoteParamType NOTE_PARAM_ACCIDENTAL = 0;
const NoteParamType NOTE_PARAM_PITCH = 1;       // carried along ties
const NoteParamType NOTE_PARAM_PITCH_ONLY = 2;  // this note only
const NoteParamType NOTE_PARAM_VELOCITY = 3;
const NoteParamType NOTE_PARAM_NOTEHEAD = 4;

// The base velocity of a new note.
const int NOTE_DEFAULT_VELOCITY = 85;

// Undo name of deleting a note of either kind.
const unsigned int IDS_UNDO_DELETE_NOTE = 44045;

class CNoteBaseChunk : public CChunk {
 public:
  // Velocity 85, stored MIDI pitch 0, no recognition rectangle.
  CNoteBaseChunk(unsigned long type, unsigned int id);
  ~CNoteBaseChunk() override;
  CNoteBaseChunk(const CNoteBaseChunk&) = delete;
  CNoteBaseChunk& operator=(const CNoteBaseChunk&) = delete;

  // Own highlight flag, else the parent's.
  bool IsHighlighted() const override;
  // The parent's.
  bool IsHidden() const override;
  // The parent's voice; -1 without a parent.
  int GetVoice() const override;

  virtual CDurationChunk* GetParent() const = 0;
  virtual void SetParent(CDurationChunk* stem) = 0;
  // Leaves the parent (its RemoveNote) and is destroyed.
  virtual void RemoveSelf();
  virtual int GetParam(NoteParamType type) const;
  virtual void SetParamDirect(NoteParamType type, int value);
  virtual int GetMidiPitch(bool ignoreTie) = 0;
  virtual CNoteBaseChunk* GetNextTiedNote() { return nullptr; }
  virtual CNoteBaseChunk* GetPrevTiedNote() { return nullptr; }
  // The tie arriving (0) or leaving (1); null here.
  virtual CTieChunkData* GetTie(int) const { return nullptr; }
  virtual void SetMidiPitch(int, CScoreOperator*) {}
  virtual CTieChunkData* TieWith(CScoreOperator*, CNoteBaseChunk*, bool) { return nullptr; }
  virtual CTieChunkData* TieWith(CScoreOperator*, CNoteBaseChunk*, bool, bool) { return nullptr; }
  virtual bool IsGrace() const { return false; }
  // The MIDI twin as the MIDI model's note class (null when absent or of
  // another class); the setter links both ways.
  template <class TMidiNote = CMidiNote>
  TMidiNote* GetCorrespondingMidiNote() const {
    return dynamic_cast<TMidiNote*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiNote(CMidiSyncObject* note) { SetCorrespondingMidiObject(note); }

  // False when the stem already is the parent; otherwise the parent is set
  // and the stem takes the note (its InsertNote).
  bool InsertSelf(CDurationChunk* stem);
  // The sounding velocity: the base velocity through the stem's dynamic
  // mark, else the base velocity.
  int GetVelocity() const;
  // Sounds the note through the application's audition, when one is set:
  // its MIDI twin is heard for half its length.
  void PlaySelf();
  int GetBaseVelocity() const { return m_nVelocity; }
  void SetBaseVelocityDirect(int velocity);
  void SetBaseVelocity(CScoreOperator* op, int velocity);
  // A sounding velocity turned into a base one through the dynamic mark.
  void SetVelocity(CScoreOperator* op, int velocity);
  void SetParam(CScoreOperator* op, NoteParamType type, int value);
  // Moves the note to another stem.
  void ChangeStem(CScoreOperator* op, CDurationChunk* stem);
  // Keeps the sounding MIDI pitch for the record.
  void StoreMidiPitch();
  int GetStoredMidiPitch() const { return m_nStoredMidiPitch; }
  void SetStoredMidiPitch(int pitch) { m_nStoredMidiPitch = pitch; }
  const CRecogRect& GetRecogRect() const { return m_RecogRect; }
  void SetRecogRect(const CRecogRect& rect) { m_RecogRect = rect; }
  // The parent's event's time position, its note value and dots.
  unsigned int GetTimePos() const;
  int GetDuration() const;
  int GetDurationDots() const;

 protected:
  int m_nVelocity;
  int m_nStoredMidiPitch;
  CRecogRect m_RecogRect;
};
