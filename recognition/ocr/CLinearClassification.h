// CLinearClassification: the classification stage of the text engine. It
// hands the features of one character to the classifier tree (CSVM.h),
// runs the box test on an accepted answer, turns the answer code into the
// printed character and attaches the italic estimate, filling one
// character record.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/COCRInfo.h"
#include "recognition/ocr/CPictureInterface.h"
#include "recognition/ocr/CSVM.h"
#include "recognition/ocr/CStyleRecognition.h"
#include "recognition/ocr/CVector.h"

#include <vector>

class COCR;

class CLinearClassification {
 public:
  CLinearClassification();
  CLinearClassification(const CLinearClassification&) = delete;
  CLinearClassification& operator=(const CLinearClassification&) = delete;

  // Classifies the character whose features are computed; rect is its box.
  // Group 1 accepted, -1 rejected by the tree, -2 rejected by the box test
  // (Recognized "*", Alternative the answer code, NearMiss the printed
  // character of CSVMClassifier::NearMiss or empty). The record returned is
  // this object's own, valid until the next call.
  COCRInfo* ClassificationSVM(CFeatures& features, CRect& rect, COCR* engine, int unused);
  // "_B" -> "B", "sa" -> "'" and the other punctuation codes; anything
  // else unchanged. Returns code.
  static CString& RecodeResult(CString& code);
  // The column (from the picture's first column) where two touching
  // characters are cut: the column near the middle with the widest white
  // run from the top or from the bottom.
  static int CalculateSplitPoint(CPictureInterface* picture);

  // The older linear path: a 53-class linear discriminant on scaled
  // features with box tests, special-character boxes, confusion-pair
  // corrections and the splitting of wide pictures. No stage of the page
  // calls it; its tables were never trained for this engine and are zeros.
  static constexpr int kLinearClasses = 53;
  static constexpr int kFeatureCount = CFeatures::kCount;
  static const char kLinearSymbols[kLinearClasses + 1];

  struct LinearTables {
    const double* scale;        // 183
    const double* translation;  // 183
    const double* threshold;    // 53
    const double* weights;      // 183 x 53: feature f, class c at 53 f + c
    const double* lower;        // 53 x 183: class c, feature f at 183 c + f
    const double* upper;        // 53 x 183
  };
  // Replaces the tables (the zero tables by default).
  void SetLinearTables(const LinearTables& t) { m_linear = t; }

  // '_' for -1; the character of a class index (0 .. 52 the symbols above,
  // 53 and up the special characters); '_' beyond them.
  static char ConvertToChar(int index);
  // The position of c among the 53 symbols, or -1.
  static int findClassIndex(char c);
  // The linear discriminant: the best class scoring above 0 (or -1), score
  // its score, second the runner-up class (or -1).
  int Classification(CVector& v, double& score, int& second);
  // 45 (the code of '-') when the picture is a solid bar at least 1.5 times
  // as wide as high, else -1.
  int recognizeLine(CFeatures& features, CRect& rect);
  // The box test without feature 0: c, or -1 when a feature lies outside
  // the class's limits widened by 1.
  int CheckVector(int c, CVector& v);
  // The box test with feature 0 (tall thin classes i l I 1 may exceed its
  // upper limit).
  int Reject(int c, CVector& v, int& second);
  // The special character that class c resembles whose box holds v, or -1.
  int SpecialChars(int c, CVector& v);
  // The whole path for one picture: a record goes to engine (when given)
  // and the class index, 45 or -1 is returned. mode 0 and 3 may split a
  // wide rejected picture in two.
  int Classification(CFeatures& features, CRect& rect, COCR* engine, double& score, int mode, int* classOut);
  // Splits a wide picture at its split column and classifies both halves.
  int Split(CFeatures& features, CRect& rect, COCR* engine, double& score);
  // Developer operations: SetClass widens the class's feature-wise minimum
  // and maximum by the sample (kept in memory only; no files are written);
  // SetVector does nothing.
  void SetClass(CVector& sample, int c, bool flag);
  void SetVector(int c, CVector& sample, int side, bool flag);
  const CVector& ClassMinimum(int c) const { return m_classMin[c]; }
  const CVector& ClassMaximum(int c) const { return m_classMax[c]; }
  int RejectCounter() const { return m_rejectCounter; }
  const CVector& ScaledFeatures() const { return m_scaled; }
  const COCRInfo& LinearResult() const { return m_linearResult; }

  CSVMClassifier& Classifier() { return m_svm; }
  const CVector& Features() const { return m_features; }

 protected:
  CSVMClassifier m_svm;
  CStyleRecognition m_style;
  int m_pictureWidth;
  int m_pictureHeight;
  CVector m_features;
  COCRInfo m_result;
  // The older linear path.
  LinearTables m_linear;
  CVector m_scaled;
  std::vector<CVector> m_classMin;
  std::vector<CVector> m_classMax;
  int m_rejectCounter;
  COCRInfo m_linearResult;
};
