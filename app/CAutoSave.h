// CAutoSave: the document's count of edits towards the next autosave copy.
// Every stored, undone or redone action of a document with a score counts one
// edit. Saving the copy when the count reaches the edits-per-autosave
// preference belongs to the application shell's autosave, which drives it
// from this count.
#pragma once

class CAutoSave {
 public:
  CAutoSave() : m_nEdits(0) {}

  // Counts one edit.
  void ActionAutoSave() { ++m_nEdits; }
  int GetEditCount() const { return m_nEdits; }
  // One minute of a view's autosave timer (each view of the document ticks).
  void TimerAutoSave() { ++m_nTicks; }
  int GetTickCount() const { return m_nTicks; }

 private:
  int m_nEdits;
  int m_nTicks = 0;
};
