#include "ui/NewScorePageSetup.h"

bool RunNewScorePageSetup(CPageInfo& /*page*/, CPageInfoManager& /*templates*/) { return false; }
