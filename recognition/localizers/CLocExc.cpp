/*
 * Builds the diagnostic texts of the localizer exceptions; the index classes format through
 * Described, which appends the stored index, so stave index 70 reads CLocExc_BadNumStave(70).
 */
#include "recognition/localizers/CLocExc.h"

CString CLocExc::Description() const { return CString("CLocExc - unknown"); }

CString CLocExc_BadNum::Described(const char* name) const {
  CString s;
  s.Format("%s(%d)", name, m_n);
  return s;
}

CString CLocExc_BadNum::Description() const { return Described("CLocExc_BadNum"); }

CString CLocExc_BadRect::Description() const {
  CString s;
  s.Format("CLocExc_BadRect(%d,%d,%d,%d)", static_cast<int>(m_rect.left), static_cast<int>(m_rect.top),
           static_cast<int>(m_rect.right), static_cast<int>(m_rect.bottom));
  return s;
}
