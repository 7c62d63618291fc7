// CSubClassificator: the confusion-pair corrector of the older linear
// character path. Small linear tests over a few features turn a character
// the discriminant often confuses into its partner ("n" into "H", "o" into
// "Q" or "0", ...). No stage of the page calls it.
#pragma once

#include "framework/foundation/CString.h"
#include "recognition/ocr/CVector.h"

class CSubClassificator {
 public:
  // A copy of s after the rules of s ran (only for the one-character
  // strings that have rules; a second rule only when the first did not
  // replace).
  CString correction(CVector& v, CString& s);

  // The test holds when w[0] + sum_k v[features[k]] * w[k + 1] <= 0.
  static bool linearCorrection(CVector& v, const int* features, const double* weights, int count);

  bool corrntoH(CVector& v, CString& s);
  bool corrutoH(CVector& v, CString& s);
  bool corrotoQ(CVector& v, CString& s);
  bool corroto0(CVector& v, CString& s);
  bool corrltoI(CVector& v, CString& s);
  bool corratoJ(CVector& v, CString& s);
  bool corrdtoJ(CVector& v, CString& s);
  bool corrytoJ(CVector& v, CString& s);
  bool corrhtob(CVector& v, CString& s);
  bool corrbtoh(CVector& v, CString& s);
  bool corrrtoT(CVector& v, CString& s);
  bool corrrtoL(CVector& v, CString& s);
  bool corrwtoN(CVector& v, CString& s);
  bool corrctoL(CVector& v, CString& s);
  bool corrmto(CVector& v, CString& s);
  bool corretoc(CVector& v, CString& s);
};
