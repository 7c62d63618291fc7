// A page model written into a page score of two systems from x 200 to 2200:
// staves at 400 and 600 joined into the first, a stave at 1000 the second;
// five lines 20 apart.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"

struct TwoSystemsPage : ::testing::Test {
  TwoSystemsPage() : cuts(descr), page(&routines.m_rle, &cuts, &routines) {
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    creator = std::make_unique<CLocScoreCreator>(&score, nullptr);
    creator->m_pHost = &host;
    DescribeFiveLineStaves(pd, {400, 600, 1000});
    pd.stave[0].w[StaveDescr::kConnection] |= 4;
    pd.stave[0].w[StaveDescr::kSystem] |= 4;
    pd.stave[1].w[StaveDescr::kConnection] |= 8;
    pd.stave[1].w[StaveDescr::kSystem] |= 8;
    BeginPageScore(*creator, pd);
    routines.m_page.width = 2400;
    routines.m_page.height = 3300;
    routines.m_pCreator = creator.get();
    for (int i = 0; i < 3; ++i) page.SetStaveParams(i, &pd.stave[i], &routines.m_page, 30, 32, 0);
  }
  ~TwoSystemsPage() override { routines.m_pCreator = nullptr; }
  // The first bar of line n of the page score.
  CSystem* Line(int n) const { return creator->LineStarts()[size_t(n)]; }

  PageScoreDocument doc;
  CScore score;
  FirstButtonHost host;
  std::unique_ptr<CLocScoreCreator> creator;
  PageDescr pd;
  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts;
  CLocPage page;
};
