// COpStaffNameAbbr: sets a staff's own name and abbreviation. The old
// values are the staff's own strings (empty when the staff shows its
// instrument template's), so that undo restores exactly that state.
// Path: part and staff; depth 0. Its inverse swaps old and new.
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class COpStaffNameAbbr : public CScoreAtomOperation {
 public:
  COpStaffNameAbbr(CStaff* staff, const CString& name, const CString& abbreviation);
  // The raw form: part, staff, new name and abbreviation, old ones.
  COpStaffNameAbbr(unsigned int partId, unsigned int staffId, const CString& newName, const CString& newAbbr,
                   const CString& oldName, const CString& oldAbbr);

  static bool DoIt(CStaff* staff, const CString& name, const CString& abbreviation);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  CString m_strOldName;
  CString m_strOldAbbr;
  CString m_strNewName;
  CString m_strNewAbbr;
};
