// CStringArray: a growable array of CString. New elements are empty strings;
// elements that leave the array release their strings; storing an element is
// a CString assignment, so texts are shared, not copied. The growth rules are
// those of CArray (CArray.h), except that the first block holds exactly the
// requested number of elements. Elements may be given as CString or as text.
#pragma once

#include "framework/foundation/CArray.h"
#include "framework/foundation/CString.h"

class CStringArray : public CArray<CString, const CString&> {
  DECLARE_SERIAL(CStringArray)

 public:
  CStringArray() : CArray<CString, const CString&>(true) {}

  // Opens a gap of nCount empty strings at nIndex (or extends the array to
  // nIndex + nCount when nIndex is at or past the end).
  void InsertEmpty(int nIndex, int nCount) { CArray::InsertEmpty(nIndex, nCount); }
};
