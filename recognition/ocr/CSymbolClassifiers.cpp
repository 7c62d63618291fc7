/*
 * Names a small image by linear scoring: its features are scaled and shifted, each class gets a
 * weighted sum less its threshold, and the highest sum above zero wins. Recognize prepares the
 * image, builds the feature vector and hands it to Classification, keeping the best score and the
 * runner-up class in the object. The grace-note and jump recognizers differ here only in the
 * static tables they pass to the shared base.
 */
#include "recognition/ocr/CSymbolClassifiers.h"

#include <algorithm>

CSymbolLinearRecognizer::CSymbolLinearRecognizer(const Tables& t)
    : m_vector(kFeatures), m_scaled(kFeatures), m_bestScore(0.0), m_secondClass(-1) {
  m_features.SetPictureInterface(this);
  SetTables(t);
}

// Copies the values, not the pointers, so the source arrays need not outlive the call.
void CSymbolLinearRecognizer::SetTables(const Tables& t) {
  std::copy(t.scale, t.scale + kFeatures, m_scale);
  std::copy(t.translation, t.translation + kFeatures, m_translation);
  std::copy(t.threshold, t.threshold + kClasses, m_threshold);
  std::copy(t.wages, t.wages + kFeatures * kClasses, m_wages);
  std::copy(t.symbols, t.symbols + kClasses, m_symbols);
}

int CSymbolLinearRecognizer::Recognize(CImage* img) {
  CRect box;
  // The image has to be set before the features are calculated, and those before the vector is
  // made from them.
  SetImage(img, box);
  SetNormalized(true);
  m_features.CalculateFeatures(true);
  int width = 0, height = 0;
  m_features.CreateFeaturesVector(kFeatures, m_vector, width, height);
  int k = Classification(m_vector, m_bestScore, m_secondClass);
  // No class above zero is no symbol: a candidate is never accepted for want
  // of a score.
  return k < 0 ? '0' : m_symbols[k];
}

int CSymbolLinearRecognizer::Classification(CVector& f, double& score, int& second) {
  second = -1;
  score = 0.0;
  for (int i = 0; i < kFeatures; ++i) m_scaled.SetA(i, m_scale[i] * f.GetA(i) + m_translation[i]);
  // Both start at 0 and the comparisons are strict, so a class scoring 0 or less is neither best
  // nor second; with no winner the score is 0 and the result -1.
  double best = 0.0, runnerUp = 0.0;
  int k = -1;
  for (int c = 0; c < kClasses; ++c) {
    double s = -m_threshold[c];
    // The weights lie feature by feature, with the values of all classes side by side.
    for (int i = 0; i < kFeatures; ++i) s += m_scaled.GetA(i) * m_wages[i * kClasses + c];
    if (s > best) {
      // The beaten leader becomes the runner-up. Scores 2, 5, 3 give class 1 with score 5: class 0
      // is second at first, then class 2 replaces it because 3 is above 2. On a tie for best the
      // earlier class wins.
      second = k;
      runnerUp = best;
      best = s;
      k = c;
    } else if (s > runnerUp) {
      second = c;
      runnerUp = s;
    }
  }
  score = best;
  return k;
}

namespace {

template <class T>
CSymbolLinearRecognizer::Tables TablesOf() {
  // Filled by position, so this order must match the order of the members of Tables.
  return {T::tScale, T::tTranslation, T::tThreshold, T::tWages, T::tSymbols};
}

}  // namespace

CGraceNoteRecognizer::CGraceNoteRecognizer() : CSymbolLinearRecognizer(TablesOf<CGraceNoteRecognizer>()) {}
void CGraceNoteRecognizer::GetScale(double* out) { std::copy(tScale, tScale + kFeatures, out); }
void CGraceNoteRecognizer::GetTranslation(double* out) { std::copy(tTranslation, tTranslation + kFeatures, out); }
void CGraceNoteRecognizer::GetThreshold(double* out) { std::copy(tThreshold, tThreshold + kClasses, out); }
// The caller's buffer must hold kFeatures * kClasses values, in the layout Classification reads.
void CGraceNoteRecognizer::GetWages(double* out) { std::copy(tWages, tWages + kFeatures * kClasses, out); }
void CGraceNoteRecognizer::GetSymbols(char* out) { std::copy(tSymbols, tSymbols + kClasses, out); }

CJumpsRecognizer::CJumpsRecognizer() : CSymbolLinearRecognizer(TablesOf<CJumpsRecognizer>()) {}
void CJumpsRecognizer::GetScale(double* out) { std::copy(tScale, tScale + kFeatures, out); }
void CJumpsRecognizer::GetTranslation(double* out) { std::copy(tTranslation, tTranslation + kFeatures, out); }
void CJumpsRecognizer::GetThreshold(double* out) { std::copy(tThreshold, tThreshold + kClasses, out); }
void CJumpsRecognizer::GetWages(double* out) { std::copy(tWages, tWages + kFeatures * kClasses, out); }
void CJumpsRecognizer::GetSymbols(char* out) { std::copy(tSymbols, tSymbols + kClasses, out); }
