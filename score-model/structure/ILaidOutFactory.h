// ILaidOutFactory: makes the laid-out pages and lines that a part's page
// breaking fills. The layout, which sits above the score model, implements
// it and installs one factory for the program (the document does so when it
// starts; tests install their own). Without an installed factory a part is
// broken into no pages at all.
#pragma once

#include "score-model/elements/CRectManager.h"

class CPageInfo;
class CPart;
class CStaffPropRect;
class ILaidOutLine;
class ILaidOutPage;

class ILaidOutFactory {
 public:
  virtual ~ILaidOutFactory() = default;

  // An empty page with a copy of the template, no used height and both
  // header reserves 0; pageIndex is its position among the part's pages.
  virtual ILaidOutPage* CreatePage(const CPageInfo& pageTemplate, int pageIndex, CPart* part) = 0;
  // An empty line using the score's pool of staff-property handles. The
  // caller hands it to a page, which then owns it.
  virtual ILaidOutLine* CreateLine(CRectManager<CStaffPropRect>* pool) = 0;

  // The installed factory (null when none is). Install does not take
  // ownership; installing null removes the factory.
  static ILaidOutFactory* Installed();
  static void Install(ILaidOutFactory* factory);
};
