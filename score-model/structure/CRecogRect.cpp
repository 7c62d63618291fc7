/*
 * Stores a recognition rectangle as 18 bytes, or as 2 when there is none, so saving and loading
 * must agree on the test for -1.
 */
#include "score-model/structure/CRecogRect.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

void CRecogRect::Save(CQVFSaver& saver) const {
  // The page index keeps only its low 16 bits.
  short page = static_cast<short>(m_nPage);
  saver.AddValue(static_cast<unsigned int>(static_cast<unsigned short>(page)), 2);
  // Tests the narrowed value, as loading does: a page of 65535 also becomes -1 here.
  if (page == -1) return;
  for (LONG v : {m_Rect.left, m_Rect.right, m_Rect.top, m_Rect.bottom}) saver.AddValue(static_cast<unsigned int>(v), 4);
}

void CRecogRect::Load(CQVFLoader& loader) {
  // The page and, on a page, the rectangle's four sides.
  constexpr unsigned int kBytes = 2 + 4 * 4;
  CQVFFieldReader::ReadRun(loader, kBytes, [&](auto& fields) {
    m_nPage = static_cast<short>(fields.GetValue(2));
    // The old sides stay in m_Rect; only IsSet() tells that they no longer count.
    if (m_nPage == -1) return;
    m_Rect.left = static_cast<LONG>(fields.GetValue(4));
    m_Rect.right = static_cast<LONG>(fields.GetValue(4));
    m_Rect.top = static_cast<LONG>(fields.GetValue(4));
    m_Rect.bottom = static_cast<LONG>(fields.GetValue(4));
  });
}
