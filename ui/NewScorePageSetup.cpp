#include "ui/NewScorePageSetup.h"

#include "framework/foundation/Win32Resources.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "ui/CDialogDocumentPageSetup.h"

bool RunNewScorePageSetup(CPageInfo& /*page*/, CPageInfoManager& templates) {
  // One part; Apply closes the dialog without taking its templates.
  CPageInfoManager copy = templates;
  if (RunPageSetup(copy, 1) != IDOK) return false;
  templates = copy;
  return true;
}
