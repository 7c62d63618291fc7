#include "recognition/localizers/CLocStem.h"

#include "recognition/localizers/CLocExc.h"

CLocNote& CLocStem::GetLocNote(int n) {
  if (n < 0 || n >= kMaxNotes) throw CLocExc_BadNumNote(n);
  return m_notes[n];
}

const CLocNote& CLocStem::GetLocNote(int n) const {
  if (n < 0 || n >= kMaxNotes) throw CLocExc_BadNumNote(n);
  return m_notes[n];
}

CLocNote& CLocStem::AddNote(const CRect& notehead, int step) {
  if (m_noteCount >= kMaxNotes) throw CLocExc_NoEmptyNote();
  CLocNote& note = m_notes[m_noteCount++];
  note = CLocNote();
  note.m_notehead = notehead;
  note.m_step = step;
  return note;
}
