// CImageList: image lists exist as objects only; none is ever created, and
// the list controls that ask for one get none.
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/WinTypes.h"

ORKENNA_DECLARE_HANDLE(HIMAGELIST);

class CImageList : public CObject {
  DECLARE_DYNCREATE(CImageList)

 public:
  CImageList() : m_hImageList(nullptr) {}

  static CImageList* FromHandle(HIMAGELIST) { return nullptr; }
  static CImageList* FromHandlePermanent(HIMAGELIST) { return nullptr; }
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }

  // Not supported: FALSE.
  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(CImageList& imagelist1, int nImage1, CImageList& imagelist2, int nImage2, int dx,
              int dy);
  BOOL Create(CImageList* pImageList);
  BOOL DeleteImageList() { return FALSE; }

  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();

  HIMAGELIST m_hImageList;
};
