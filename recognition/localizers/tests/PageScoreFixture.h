// The page score that the page model's insertion tests write into: a score
// document, a recognition host that answers every question with its first
// button, and a page description of five-line staves (lines 20 apart, x 200
// to 2200) created as page 1 of a 2400 x 3300 page at 300 dpi.
#pragma once

#include <cstring>
#include <initializer_list>

#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/driver/PageRecords.h"
#include "score-model/structure/CScore.h"

class PageScoreDocument : public IScoreDocument {
 public:
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CScore* m_pScore = nullptr;
  CScoreIdGenerator m_Generator;
};

class FirstButtonHost : public IRecognitionHost {
 public:
  int MessageBoxInMainThread(const CString&, const CString&) override { return 1; }
  int GetHiddenPropertyValue_int(int) override { return 0; }
  bool GetHiddenPropertyValue_bool(int) override { return false; }
};

// Clears the description and describes one stave for each top line, each
// cut at both ends.
inline void DescribeFiveLineStaves(PageDescr& pd, std::initializer_list<int> tops) {
  std::memset(&pd, 0, sizeof pd);
  pd.staveCount = static_cast<int>(tops.size());
  int i = 0;
  for (int top : tops) {
    StaveDescr& r = pd.stave[i++];
    r.w[StaveDescr::kSpacing] = 20;
    r.w[StaveDescr::kLeftX] = 200;
    r.w[StaveDescr::kRightX] = 2200;
    r.w[StaveDescr::kCutCount] = 2;
    for (int c = 0; c < 2; ++c) {
      r.cut[c].x = c == 0 ? 200 : 2200;
      r.cut[c].lineCount = 5;
      for (int k = 0; k < 5; ++k) r.cut[c].y[k] = top + 20 * k;
    }
  }
}

// Begins a part and its first page in the creator and makes the page's
// structure from the description.
inline void BeginPageScore(CLocScoreCreator& creator, PageDescr& pd) {
  creator.BeginPart();
  CPageInfo info;
  info.SetDimensionsInPixels(2400, 3300, 300);
  creator.BeginPage("page.tif", 1, info, 300);
  creator.CreatePageStructure(&pd);
}
