/*
 * Builds each page or line anew on the heap and keeps no pointer to it.
 */
#include "layout/CLaidOutFactory.h"

#include "layout/CQVFPage.h"
#include "layout/CQVFSystem.h"

ILaidOutPage* CLaidOutFactory::CreatePage(const CPageInfo& pageTemplate, int pageIndex, CPart* part) {
  return new CQVFPage(pageTemplate, pageIndex, part);
}

ILaidOutLine* CLaidOutFactory::CreateLine(CRectManager<CStaffPropRect>* pool) { return new CQVFSystem(pool); }

void CLaidOutFactory::Install() {
  // Static, so the pointer handed over outlives this call.
  static CLaidOutFactory factory;
  ILaidOutFactory::Install(&factory);
}
