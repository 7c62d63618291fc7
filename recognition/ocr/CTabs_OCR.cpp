/*
 * Turns one blob's features into a digit and a result record. The feature-level Classification
 * fills m_raw, the vector-level one scales it into m_scaled and scores every class, and Reject
 * then tests the winner. Both vectors are members overwritten by each call, so concurrent calls
 * need separate objects. A given engine gets a record even when the digit is rejected.
 */
#include "recognition/ocr/CTabs_OCR.h"

#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/COCR.h"
#include "recognition/ocr/COCRInfo.h"
#include "recognition/ocr/CSVM.h"

CTabs_OCR::CTabs_OCR() : m_scaled(kUsed), m_raw(kFeatures) {}

char CTabs_OCR::ConvertToChar(int cls) { return cls >= 0 && cls < kClasses ? symbols[cls] : '_'; }

int CTabs_OCR::Classification(CVector& raw, double& bestScore, int& secondClass) {
  for (int i = 0; i < kUsed; ++i) m_scaled.SetA(i, scale[i] * raw.GetA(i) + translaction[i]);
  double best = 0.0, second = 0.0;
  int bestClass = -1;
  secondClass = -1;
  for (int c = 0; c < kClasses; ++c) {
    double score = -threshold[c];
    for (int i = 0; i < kUsed; ++i) score += m_scaled.GetA(i) * wages[kClasses * i + c];
    if (score > best) {
      // The dethroned leader becomes the runner-up: scores 2, 5, 3 end with best 5 and second 3.
      second = best;
      secondClass = bestClass;
      best = score;
      bestClass = c;
    } else if (score > second) {
      second = score;
      secondClass = c;
    }
  }
  bestScore = best;
  return bestClass;
}

int CTabs_OCR::Reject(int cls, CVector& raw, int&) {
  if (cls < 0 || cls >= kClasses) return cls;
  const double first = raw.GetA(0);
  // Both bounds are widened by one and exclusive: a range of 10 to 20 accepts 9.5 and 20.5 but not
  // 9 or 21.
  return lims[cls][0][0] - 1 < first && first < lims[cls][1][0] + 1 ? cls : -1;
}

int CTabs_OCR::Classification(CFeatures& features, CRect& box, COCR* engine, double&, int, int* bestOut) {
  int width = 0, height = 0;
  features.CreateFeaturesVector(kFeatures, m_raw, width, height);
  double bestScore = 0.0;
  int second = -1, unused = 0;
  const int best = Classification(m_raw, bestScore, second);
  if (bestOut) *bestOut = best;
  const int accepted = Reject(best, m_raw, unused);
  COCRInfo info;
  info.Rect = box;
  info.Group = 1;
  if (accepted >= 0) {
    info.Recognized = ConvertToChar(accepted);
    info.Alternative = ConvertToChar(second);
  } else {
    info.Recognized = CSVM::REJECTED;
    // The refused class survives as the alternative.
    info.Alternative = ConvertToChar(best);
  }
  if (engine) engine->Add(info);
  return accepted;
}
