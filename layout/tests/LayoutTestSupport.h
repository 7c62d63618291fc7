// What the layout tests share: a score of one part with a grid of the bar
// widths and staves asked for (EditBench gives the undo history and the
// byte round trip), and lines of music made from runs of its bars.
#pragma once

#include <vector>

#include "layout/CQVFPage.h"
#include "layout/CQVFSystem.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"

class LayoutBench : public EditBench {
 public:
  // Bars of the given favourite widths on staves of the given types (the
  // part's first staff is normal; the types list the ones after it).
  explicit LayoutBench(const std::vector<int>& widths, const std::vector<STAFF_TYPE>& moreStaves = {}) {
    CSystemManager* grid = Grid();
    for (size_t i = 1; i < widths.size(); ++i) grid->InsertNewSystem(static_cast<unsigned long>(i), 100, 1);
    for (size_t i = 0; i < moreStaves.size(); ++i) {
      grid->InsertNewStaff(0u, moreStaves[i], i + 1);
      grid->CreateMissingMeasures(i + 1);
    }
    grid->LinkMeasuresToStaves();
    for (size_t i = 0; i < widths.size(); ++i) Bar(static_cast<int>(i))->SetFavouriteWidth(widths[i]);
  }

  CSystem* Bar(int i) const { return Grid()->GetSystemRef(static_cast<unsigned long>(i)); }
  CMeasure* Measure(int bar, int staff) const { return Bar(bar)->GetMeasureRef(staff); }

  // A line of count bars from first, its staves built (not on a page).
  CQVFSystem* Line(int first, int count) {
    auto* line = new CQVFSystem(&m_Score.GetStaffPropRects());
    for (int i = first; i < first + count; ++i) line->AddSystemRef(Bar(i));
    line->CreateQVFStaffs(&m_Score.GetStaffRects(), &m_Score.GetEditShapePoints(), &m_Score.GetVelocityRects(),
                          &m_Score.GetTempoRects());
    return line;
  }

  // A page of the given inside size (margins 500 on every side).
  CQVFPage* Page(int insideWidth, int insideHeight, int index = 0) {
    CPageInfo info;
    info.m_nLeftMargin = info.m_nRightMargin = info.m_nTopMargin = info.m_nBottomMargin = 500;
    info.m_nWidth = insideWidth + 1000;
    info.m_nHeight = insideHeight + 1000;
    return new CQVFPage(info, index, Part());
  }
};
