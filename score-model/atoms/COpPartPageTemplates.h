// COpPartPageTemplates: replaces a part's page templates, copied whole.
// Path: the part; depth 0.
#pragma once

#include "score-base/page-templates/CPageInfoManager.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class COpPartPageTemplates : public CScoreAtomOperation {
 public:
  COpPartPageTemplates(CPart* part, const CPageInfoManager& templates);
  // The inverse's form: it names the part by identifier and takes the new templates before the
  // old.
  COpPartPageTemplates(unsigned int partId, const CPageInfoManager& newTemplates,
                       const CPageInfoManager& oldTemplates);

  // Expects a part that is not null; Execute checks this before it calls.
  static bool DoIt(CPart* part, const CPageInfoManager& templates);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  // Both sets are held in full, so either direction can be applied without the other atom.
  CPageInfoManager m_Old;
  CPageInfoManager m_New;
};
