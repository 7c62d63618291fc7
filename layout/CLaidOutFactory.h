// CLaidOutFactory: the layout's maker of laid-out pages (CQVFPage) and lines
// of music (CQVFSystem) for the score model's page arranger. Install() puts
// the program's one factory in place; a program that lays out scores calls
// it once at start.
#pragma once

#include "score-model/structure/ILaidOutFactory.h"

class CLaidOutFactory : public ILaidOutFactory {
 public:
  ILaidOutPage* CreatePage(const CPageInfo& pageTemplate, int pageIndex, CPart* part) override;
  ILaidOutLine* CreateLine(CRectManager<CStaffPropRect>* pool) override;

  // Installs the program's factory.
  static void Install();
};
