/*
 * Keeps the tables as file-local constants and offers each numeric one in two ways: copied into an
 * array the caller owns, or as a pointer to static storage that must not be freed. The class
 * characters are taken from CLinearClassification, so the two classes share one order of classes.
 */
#include "recognition/ocr/CLinearInitiator.h"

#include <algorithm>

#include "recognition/ocr/CLinearClassification.h"

namespace {

const double kInitiatorScale[CLinearInitiator::kFeatures] = {};
const double kInitiatorTranslation[CLinearInitiator::kFeatures] = {};
const double kInitiatorThreshold[CLinearInitiator::kClasses] = {};
const double kInitiatorWages[CLinearInitiator::kFeatures * CLinearInitiator::kClasses] = {};

}  // namespace

void CLinearInitiator::GetScale(double* out) { std::copy(kInitiatorScale, kInitiatorScale + kFeatures, out); }
void CLinearInitiator::GetTranslation(double* out) { std::copy(kInitiatorTranslation, kInitiatorTranslation + kFeatures, out); }
void CLinearInitiator::GetThreshold(double* out) { std::copy(kInitiatorThreshold, kInitiatorThreshold + kClasses, out); }
// The caller's array must hold 183 * 53 = 9699 doubles; no size is passed or checked.
void CLinearInitiator::GetWages(double* out) { std::copy(kInitiatorWages, kInitiatorWages + kFeatures * kClasses, out); }
void CLinearInitiator::GetSymbols(char* out) {
  std::copy(CLinearClassification::kLinearSymbols, CLinearClassification::kLinearSymbols + kClasses, out);
}
const double* CLinearInitiator::Scale() { return kInitiatorScale; }
const double* CLinearInitiator::Translation() { return kInitiatorTranslation; }
const double* CLinearInitiator::Threshold() { return kInitiatorThreshold; }
const double* CLinearInitiator::Wages() { return kInitiatorWages; }
