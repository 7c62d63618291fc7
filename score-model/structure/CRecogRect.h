// CRecogRect: where recognition found a measure or a symbol: a rectangle on
// one of the part's scanned page images, and that page's position among the
// part's page images (-1: no rectangle).
//
// Stream form: the page index as i16 (read sign-extended); unless it is -1,
// left, right, top and bottom follow as u32 each, in that order.
#pragma once

#include "framework/foundation/CRect.h"

class CQVFLoader;
class CQVFSaver;

class CRecogRect {
 public:
  CRecogRect() : m_Rect(0, 0, 0, 0), m_nPage(-1) {}
  CRecogRect(int page, const CRect& rect) : m_Rect(rect), m_nPage(page) {}

  int GetPage() const { return m_nPage; }
  void SetPage(int page) { m_nPage = page; }
  const CRect& GetRect() const { return m_Rect; }
  bool IsSet() const { return m_nPage != -1; }

  void Save(CQVFSaver& saver) const;
  void Load(CQVFLoader& loader);

 private:
  CRect m_Rect;
  int m_nPage;
};
