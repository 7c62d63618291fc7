// COpPartName: sets a part's name. Path: the part; depth 0.
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class COpPartName : public CScoreAtomOperation {
 public:
  COpPartName(CPart* part, const CString& name);
  // The inverse's form: it needs no live part, and takes the new name before the old.
  COpPartName(unsigned int partId, const CString& newName, const CString& oldName);

  static bool DoIt(CPart* part, const CString& name);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  // Held from construction on, so the inverse does not depend on the part's later name.
  CString m_strOld;
  CString m_strNew;
};
