// CMidiObject: the base of every object of the MIDI model. It carries the
// link to the object's score twin (CMidiSyncObject), an identifier
// (0xFFFFFFFF: none) and the marks the MIDI views set: highlighted, selected
// and marked for the next copy to the MIDI clipboard.
//
// The flag operations are virtual so that containers and events can widen
// them; SelectedToCopy calls all three through the virtual table.
#pragma once

#include "score-base/midi-link/CMidiSyncObject.h"

const unsigned int MIDI_NO_ID = 0xFFFFFFFF;

class CMidiObject : public CMidiSyncObject {
 public:
  explicit CMidiObject(unsigned int id = MIDI_NO_ID);
  CMidiObject(const CMidiObject& other);
  // Copies the link pointer (without registering the copy with the score
  // object), the identifier and the three marks: a transient value.
  CMidiObject& operator=(const CMidiObject& other);
  ~CMidiObject() override;

  unsigned int GetID() const { return m_nID; }
  void SetID(unsigned int id) { m_nID = id; }

  virtual bool IsHighlighted() const { return m_bHighlighted; }
  virtual void Highlight() { m_bHighlighted = true; }
  virtual void Unhighlight() { m_bHighlighted = false; }
  virtual bool IsSelected() const { return m_bSelected; }
  virtual void Select() { m_bSelected = true; }
  virtual void Unselect() { m_bSelected = false; }
  virtual bool IsToCopy() const { return m_bToCopy; }
  virtual void ToCopy(bool toCopy) { m_bToCopy = toCopy; }
  // The copy mark := IsSelected(); answers IsToCopy().
  virtual bool SelectedToCopy();

 private:
  unsigned int m_nID;
  bool m_bHighlighted;
  bool m_bSelected;
  bool m_bToCopy;
};
