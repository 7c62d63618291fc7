// The page stages that the stage sequence runs on the page model.
#include <algorithm>
#include <vector>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"

int CLocPage::CalculateLinesProjectionSumMedian(int stave, const StaveDescr* descr, int16_t* buffer) const {
  (void)stave;
  const int d = descr->w[StaveDescr::kSpacing];
  if (d <= 0 || descr->w[StaveDescr::kCutCount] < 1) return 0;
  const int e = (2 * d + 3) / 6;
  const int lines = std::clamp<int>(descr->cut[0].lineCount, 0, kMaxCutLines);
  const varnok::Rect page(0, 0, GetWidth(), GetHeight());
  std::vector<int> samples;
  for (int x = descr->w[StaveDescr::kLeftX]; x < descr->w[StaveDescr::kRightX] - d; x += d) {
    StaveVCut cut{};
    cut.x = x + d / 2;
    m_cuts->GetStaveCutForDescr(cut, *descr);
    for (int j = 0; j < lines && j < cut.lineCount; ++j) {
      const varnok::Rect square(x, cut.y[j] - (e - 1) / 2, d, e);
      if (square.x >= 0 && square.y >= 0 && square.right() < page.width && square.bottom() < page.height)
        samples.push_back(m_rle->GetProjectionBlackSum(square, buffer));
    }
  }
  if (samples.empty()) return 0;
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

void CLocPage::StoreStemsOnStave(int, int16_t* (*)[11]) {}
void CLocPage::ChooseSticksWidth() {}
void CLocPage::CorrectStemsAssignment() {}
void CLocPage::RecognizeTimeSignAndRemoveCollidingStems() {}
void CLocPage::RemoveStemsOutsideBorders(int*, int) {}
void CLocPage::RecognizeFirstBeams() {}
void CLocPage::RecognizeNoteheads() {}
void CLocPage::RemoveNoteheadsThatLieOnBeams() {}
void CLocPage::JoinBrokenStemsWithNoteheads() {}
void CLocPage::DecideIfThinStems() {}
void CLocPage::RecognizeStems() {}
void CLocPage::ManageStems() {}
void CLocPage::ManageBarlines(BarlineRow* staveBars) {
  m_mgrBarline.SetBarlineTable(staveBars);
  m_mgrBarline.Manage();
}
void CLocPage::RecognizeGraceNotes() {}
void CLocPage::RecognizeTABNumbers(RECOGNIZED_PAGE_INFO*, PageDescr*, BarlineRow*, CProgressInterface*) {}
void CLocPage::RecognizeOttavas(PageDescr*, CProgressInterface*) {}
void CLocPage::RemoveFromImage(RECOGNIZED_PAGE_INFO*, PageDescr*) {}
void CLocPage::RecognizeOtherSymbols(RECOGNIZED_PAGE_INFO*, PageDescr*, std::vector<varnok::Rect>*,
                                     CProgressInterface*) {}
void CLocPage::RecognizeArches(RECOGNIZED_PAGE_INFO*, PageDescr*, int16_t* (*)[11]) {}
void CLocPage::RecognizeFingerings() {}
void CLocPage::ResolveTupletFingeringsCollisions() { m_mgrFingering.Manage(); }
void CLocPage::InsertToEMF(CLocScoreCreator& creator, int ctx) { m_mgrBarline.InsertToEMF(creator, ctx); }
