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

class COCR;

class CLinearClassification {
 public:
  CLinearClassification();
  CLinearClassification(const CLinearClassification&) = delete;
  CLinearClassification& operator=(const CLinearClassification&) = delete;

  // Classifies the character whose features are computed; rect is its box.
  // Group 1 accepted, -1 rejected by the tree, -2 rejected by the box test
  // (Recognized "*", Alternative the answer code). The record returned is
  // this object's own, valid until the next call.
  COCRInfo* ClassificationSVM(CFeatures& features, CRect& rect, COCR* engine, int unused);
  // "_B" -> "B", "sa" -> "'" and the other punctuation codes; anything
  // else unchanged. Returns code.
  static CString& RecodeResult(CString& code);
  // The column (from the picture's first column) where two touching
  // characters are cut: the column near the middle with the widest white
  // run from the top or from the bottom.
  static int CalculateSplitPoint(CPictureInterface* picture);

  CSVMClassifier& Classifier() { return m_svm; }
  const CVector& Features() const { return m_features; }

 protected:
  CSVMClassifier m_svm;
  CStyleRecognition m_style;
  int m_pictureWidth;
  int m_pictureHeight;
  CVector m_features;
  COCRInfo m_result;
};
