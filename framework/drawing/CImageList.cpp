/*
 * Refuses every way of creating an image list, so within these methods m_hImageList is set only by
 * Attach and cleared by Detach.
 */
#include "framework/drawing/CImageList.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

BOOL CImageList::Create(int, int, UINT, int, int) { return FALSE; }
BOOL CImageList::Create(UINT, int, int, COLORREF) { return FALSE; }
BOOL CImageList::Create(LPCSTR, int, int, COLORREF) { return FALSE; }
BOOL CImageList::Create(CImageList&, int, CImageList&, int, int, int) { return FALSE; }
BOOL CImageList::Create(CImageList*) { return FALSE; }

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  if (hImageList == nullptr) {
    return FALSE;
  }
  // Replaces a handle already held without releasing it.
  m_hImageList = hImageList;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  m_hImageList = nullptr;
  return h;
}
