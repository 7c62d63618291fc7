// CTabs_OCR: the digit classifier of the engine's tablature path. A linear
// machine per digit over the first 69 character features (scaled, then
// weighted); the best positive score wins and must then lie inside that
// digit's trained range of the first feature. One object reads one blob.
// The tables are constant program data (CTabs_OCRTables.cpp, made by
// training/make_tab_tables.py), shared read-only by every worker.
#pragma once

#include "recognition/ocr/CVector.h"

class CFeatures;
class COCR;
class CRect;

class CTabs_OCR {
 public:
  static constexpr int kUsed = 69;
  static constexpr int kFeatures = 183;
  static constexpr int kClasses = 10;

  CTabs_OCR();

  // Measures the 183 features, classifies, records the blob's part with the
  // engine (box, digit or the rejected mark, the alternative, group 1) and
  // returns the accepted digit 0..9, or -1. bestOut (when given) receives
  // the best class before the range test. The double and the int are not
  // used.
  int Classification(CFeatures& features, CRect& box, COCR* engine, double& surety, int unused, int* bestOut);
  // The linear scores over raw: the best class with a positive score (-1
  // when none is positive), its score and the second class.
  int Classification(CVector& raw, double& bestScore, int& secondClass);
  // cls when raw's first feature lies inside cls's trained range, else -1;
  // -1 and classes outside the tables stay as they are.
  int Reject(int cls, CVector& raw, int& unused);
  // "0".."9" for 0..9; "_" for -1 or any other value.
  static char ConvertToChar(int cls);

  // The trained tables.
  static const double scale[kUsed];
  static const double translaction[kUsed];
  static const double wages[kUsed * kClasses];  // feature i, class c at kClasses * i + c
  static const double threshold[kClasses];
  static const int lims[kClasses][2][kFeatures];  // per class: lower bounds, then upper bounds
  static const char symbols[kClasses + 1];

 private:
  CVector m_scaled;
  CVector m_raw;
};
