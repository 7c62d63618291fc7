// CRecentFileList: the files opened last, most recent first, kept in the
// application's profile (section and numbered entries such as "File1") and
// shown in place of a placeholder item of the File menu.
//
// Contract: Add throws a CFileException (badPath) for a null path, one of
// 260 characters or more, or one that cannot be made absolute; the other
// members do not throw. WriteList rewrites the whole section, so removed
// entries leave the profile. Main thread only.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CCmdUI;

class CRecentFileList {
 public:
  CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize,
                  int nMaxDispLen = 30);
  virtual ~CRecentFileList();
  CRecentFileList(const CRecentFileList&) = delete;
  CRecentFileList& operator=(const CRecentFileList&) = delete;

  int GetSize() const { return m_nSize; }
  const CString& operator[](int nIndex) const { return m_arrNames[nIndex]; }

  // Empties the entry and moves the later ones up.
  virtual void Remove(int nIndex);
  // The path becomes entry 0; an equal path (letter case ignored) further
  // down moves up instead of appearing twice, and the last entry drops out
  // when the list is full.
  virtual void Add(LPCSTR lpszPathName);
  // FALSE for an empty entry; else the full path.
  virtual BOOL GetDisplayName(CString& strName, int nIndex, LPCSTR lpszCurDir = nullptr, int nCurDir = 0,
                              BOOL bAtLeastName = TRUE) const;
  // Puts one numbered item per path in place of the update's item (or
  // restores and greys the placeholder when the list is empty).
  virtual void UpdateMenu(CCmdUI* pCmdUI);
  virtual void ReadList();
  virtual void WriteList();

  int m_nSize;
  CString* m_arrNames;
  CString m_strSectionName;
  CString m_strEntryFormat;
  UINT m_nStart;
  int m_nMaxDisplayLength;
  CString m_strSavedMenuText;
};
