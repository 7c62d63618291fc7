// The page setup of the new-score dialog's Page Setup button: shows the page
// setup dialog on a copy of the new score's page templates, for one part.
#pragma once

class CPageInfo;
class CPageInfoManager;

// True when the user chose OK: templates (and page) then hold the chosen
// page templates. Until the page setup dialog exists it shows nothing and
// answers false, so the new score keeps its default pages.
bool RunNewScorePageSetup(CPageInfo& page, CPageInfoManager& templates);
