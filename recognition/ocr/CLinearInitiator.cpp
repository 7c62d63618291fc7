#include "recognition/ocr/CLinearInitiator.h"

#include <algorithm>

#include "recognition/ocr/CLinearClassification.h"

namespace {

const double tScale[CLinearInitiator::kFeatures] = {};
const double tTranslation[CLinearInitiator::kFeatures] = {};
const double tThreshold[CLinearInitiator::kClasses] = {};
const double tWages[CLinearInitiator::kFeatures * CLinearInitiator::kClasses] = {};

}  // namespace

void CLinearInitiator::GetScale(double* out) { std::copy(tScale, tScale + kFeatures, out); }
void CLinearInitiator::GetTranslation(double* out) { std::copy(tTranslation, tTranslation + kFeatures, out); }
void CLinearInitiator::GetThreshold(double* out) { std::copy(tThreshold, tThreshold + kClasses, out); }
void CLinearInitiator::GetWages(double* out) { std::copy(tWages, tWages + kFeatures * kClasses, out); }
void CLinearInitiator::GetSymbols(char* out) {
  std::copy(CLinearClassification::kLinearSymbols, CLinearClassification::kLinearSymbols + kClasses, out);
}
const double* CLinearInitiator::Scale() { return tScale; }
const double* CLinearInitiator::Translation() { return tTranslation; }
const double* CLinearInitiator::Threshold() { return tThreshold; }
const double* CLinearInitiator::Wages() { return tWages; }
