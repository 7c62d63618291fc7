// The page setup of the new-score dialog's Page Setup button: shows the page
// setup dialog on a copy of the new score's page templates, for one part.
#pragma once

class CPageInfo;
class CPageInfoManager;

// True when the user chose OK: templates then hold the chosen page
// templates. Cancel and Apply leave them as they were.
bool RunNewScorePageSetup(CPageInfo& page, CPageInfoManager& templates);
